/*
 * Builds the confirmation shown before ignoring a path Git already tracks. It has two paragraphs
 * explaining that the rule alone changes nothing, the untrack check box with its indented note,
 * and Cancel and Ignore buttons wired to reject and accept. Callers read untrack() after the
 * dialog finishes.
 */
#include "app/ui/tree_pane/ignore_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/common/dialog_frame.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

// Example: ("lib", 1) gives "Git is already tracking lib.", and ("lib", 3) gives "Git is already
// tracking 3 files under lib.". Any count other than 1 takes the plural form.
QString IgnoreDialog::trackingText(const QString& path, int trackedCount) {
    if (trackedCount == 1)
        return QStringLiteral("Git is already tracking ") + path + QStringLiteral(".");
    return QStringLiteral("Git is already tracking ") + QString::number(trackedCount) +
           QStringLiteral(" files under ") + path + QStringLiteral(".");
}

IgnoreDialog::IgnoreDialog(const QString& path, int trackedCount, QWidget* parent)
    : QDialog(parent) {
    auto* layout = frameDialog(this, QStringLiteral("Ignore this?")).layout;
    layout->addSpacing(12);

    // Plain text so the path shows literally, with wrapping for long paths and a minimum width
    // that sets the dialog's width.
    const auto paragraph = [&](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(360);
        layout->addWidget(label);
        return label;
    };
    paragraph(trackingText(path, trackedCount));
    paragraph(
        QStringLiteral("An ignore rule does not apply to something already tracked, so on "
                       "its own this will change nothing."));
    layout->addSpacing(8);
    untrack_ = new QCheckBox(QStringLiteral("Also stop tracking it"), this);
    layout->addWidget(untrack_);
    auto* subtitle = paragraph(
        QStringLiteral("Removes it from the index; the file stays on disk. The next commit will "
                       "record the removal."));
    subtitle->setFont(textStyle(TextStyle::bodySmall, font()));
    // Indented so the note sits under the check box it explains.
    subtitle->setContentsMargins(24, 0, 0, 0);
    // The muted colour comes from the parent's theme.
    setTextColor(subtitle, themeOf(parent).scheme.onSurfaceVariant);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    auto* ignore = new QPushButton(QStringLiteral("Ignore"), this);
    // Ignore is the default, so Enter accepts.
    ignore->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ignore);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ignore, &QPushButton::clicked, this, &QDialog::accept);
}

bool IgnoreDialog::untrack() const {
    return untrack_->isChecked();
}

}  // namespace veltrin::ui
