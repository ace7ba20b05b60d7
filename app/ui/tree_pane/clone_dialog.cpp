/*
 * Builds the clone dialog and keeps its three inputs consistent. Each URL change re-derives the
 * folder name through suggestedFolderName until the user edits the name field. Every change to the
 * URL, the name or the chosen parent ends in updateDestination, which recomputes destination() and
 * enables Clone only when the trimmed URL is non-empty and a destination exists. The parent folder
 * comes only from the injected chooser; the dialog reads no folders itself.
 */
#include "app/ui/tree_pane/clone_dialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/common/dialog_frame.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"

namespace veltrin::ui {

// Worked example: "git@host:owner/tool.git/" loses its trailing slash, and the last of '/', ':'
// and '\' is the '/' before "tool.git". mid then gives "tool.git", and the suffix check leaves
// "tool". A blank string, or one with no separator, comes back trimmed.
QString suggestedFolderName(const QString& url) {
    QString text = url.trimmed();
    // Every trailing slash is chopped first, so "name.git/" does not end in an empty last part.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    // lastIndexOf gives -1 for a missing separator, so cut is -1 only when none of the three
    // occurs.
    const auto cut =
        std::max({text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char(':')),
                  text.lastIndexOf(QLatin1Char('\\'))});
    if (cut >= 0)
        text = text.mid(cut + 1);
    // endsWith is case-sensitive here, so a ".GIT" suffix stays.
    if (text.endsWith(QLatin1String(".git")))
        text.chop(4);
    return text;
}

CloneDialog::CloneDialog(FolderChooser chooser, QWidget* parent)
    : QDialog(parent),
      chooser_(std::move(chooser)),
      url_(new QLineEdit(this)),
      name_(new QLineEdit(this)),
      choose_(new QPushButton(QStringLiteral("Choose folder"), this)),
      destinationLine_(new QLabel(this)),
      clone_(new QPushButton(QStringLiteral("Clone"), this)) {
    const QString title = QStringLiteral("Clone a repository");
    setFixedWidth(460);
    auto* layout = frameDialog(this, title).layout;
    layout->setSpacing(0);
    layout->addSpacing(16);

    const auto label = [this](const QString& text, QLineEdit* field) {
        auto* shown = new QLabel(text, this);
        shown->setFont(textStyle(TextStyle::bodySmall, font()));
        shown->setBuddy(field);
        return shown;
    };
    url_->setPlaceholderText(QStringLiteral("https://host/owner/name.git"));
    layout->addWidget(label(QStringLiteral("Repository URL"), url_));
    layout->addWidget(url_);
    layout->addSpacing(16);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(0);
    nameColumn->addWidget(label(QStringLiteral("Folder name"), name_));
    nameColumn->addWidget(name_);
    row->addLayout(nameColumn, 1);
    choose_->setIcon(materialIcon(QStringLiteral("folder_open")));
    choose_->setProperty("outlined", true);
    // Not auto-default, so Enter in a field goes to Clone, the dialog's one default button.
    choose_->setAutoDefault(false);
    row->addWidget(choose_, 0, Qt::AlignBottom);
    layout->addLayout(row);
    layout->addSpacing(12);

    destinationLine_->setFont(textStyle(TextStyle::bodySmall, font()));
    destinationLine_->setWordWrap(true);
    destinationLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    new TextColor(destinationLine_, mutedText);
    layout->addWidget(destinationLine_);
    layout->addSpacing(20);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    clone_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(clone_);
    layout->addLayout(buttons);

    // The URL uses textChanged, so programmatic setText also refreshes the suggestion. The name
    // uses textEdited, so the dialog's own setText in urlChanged never counts as typing.
    connect(url_, &QLineEdit::textChanged, this, &CloneDialog::urlChanged);
    connect(name_, &QLineEdit::textEdited, this, [this] {
        nameTyped_ = true;
        updateDestination();
    });
    connect(choose_, &QPushButton::clicked, this, &CloneDialog::chooseParent);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Accepts only while the button is enabled, so the dialog cannot close with a missing URL or
    // destination.
    connect(clone_, &QPushButton::clicked, this, [this] {
        if (clone_->isEnabled())
            accept();
    });
    // Runs once so Clone starts disabled and the line shows the prompt.
    updateDestination();
    url_->setFocus();
}

QString CloneDialog::url() const {
    return url_->text().trimmed();
}

std::optional<QString> CloneDialog::destination() const {
    // Example: parent "/tmp/place" and name "name" give "/tmp/place/name". cleanPath also folds a
    // name such as "a/../b" into "/tmp/place/b".
    const QString name = name_->text().trimmed();
    // "." and ".." would name the parent folder or the one above it.
    if (!parent_ || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return QDir::cleanPath(QDir(*parent_).filePath(name));
}

void CloneDialog::urlChanged() {
    if (!nameTyped_) {
        const QString suggestion = suggestedFolderName(url_->text());
        // Skips a redundant setText when the suggestion is already shown.
        if (name_->text() != suggestion) {
            name_->setText(suggestion);
            // Puts the cursor at the end: for "name" it goes to 4.
            name_->setCursorPosition(int(suggestion.size()));
        }
    }
    updateDestination();
}

void CloneDialog::chooseParent() {
    if (!chooser_)
        return;
    // A cancelled or empty choice keeps the previous parent and the button's label.
    if (const auto chosen = chooser_(this, QStringLiteral("Where to put it"));
        chosen && !chosen->isEmpty()) {
        parent_ = *chosen;
        choose_->setText(QStringLiteral("Change"));
        updateDestination();
    }
}

void CloneDialog::updateDestination() {
    const auto destination = this->destination();
    destinationLine_->setText(destination ? QDir::toNativeSeparators(*destination)
                                          : QStringLiteral("Choose where to put it"));
    // Both checks use trimmed text, so a URL of spaces keeps Clone disabled.
    clone_->setEnabled(!url().isEmpty() && destination.has_value());
}

}  // namespace veltrin::ui
