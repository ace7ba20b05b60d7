/*
 * Builds and refreshes one remote's row in the Remotes tab. divergenceText turns a RemoteData's
 * tracking fields into the mark's text and tooltip. show_ stores the remote, rebuilds the name,
 * URL and mark only when the data changed, and on every call re-derives the buttons, spinners and
 * progress line from the transfers VeltrinState reports. Clicks go out through the Actions
 * callbacks, using the remote stored at the time of the click. applyTheme runs on palette and
 * style changes and repaints the icon and arrow pixmaps without rebuilding the mark.
 */
#include "app/ui/detail_pane/remote_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/state/veltrin_state.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/semantic_colors.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/detail_pane/transfer_spinner.h"
#include "git/remote/git_url.h"

namespace veltrin::ui {

namespace {

// Button and spinner slots are filled in this order, while button(), spinner() and show_ index
// them by std::size_t(kind). This order must therefore match TransferKind's numeric values.
constexpr std::array kTransfers{TransferKind::fetch, TransferKind::pull, TransferKind::push};

struct TransferTexts {
    const char* icon;
    const char* tooltip;
    const char* running;  // the spinner's tooltip before any progress
};

// Any kind that is not fetch or pull gets the push texts.
TransferTexts textsOf(TransferKind kind) {
    switch (kind) {
        case TransferKind::fetch:
            return {"download", "Fetch", "fetching"};
        case TransferKind::pull:
            return {"sync", "Pull \u2014 fetch, then merge into this branch", "pulling"};
        default:
            return {"upload", "Push the current branch", "pushing"};
    }
}

// "origin/main" for "refs/remotes/origin/main".
QString shortRef(const std::string& ref) {
    // A reference without the prefix is returned unchanged.
    const std::string_view prefix = "refs/remotes/";
    return QString::fromStdString(ref.starts_with(prefix) ? ref.substr(prefix.size()) : ref);
}

// False when nothing of that kind runs, or when it runs for a different repository or remote name.
bool runsFor(const std::optional<RunningTransfer>& running, const std::string& repository,
             const std::string& remote) {
    return running && running->repository == repository && running->name == remote;
}

}  // namespace

// The cases run in order: no tracking reference, too far apart, counts unknown, level, then the
// arrows. For example, ahead 3 and behind 2 against refs/remotes/origin/main give "↑3 ↓2", with a
// tooltip that starts "Against origin/main, as of the last fetch:" and ends "3 to push, 2 to
// pull". Ahead 0 and behind 4 give just "↓4", with no leading space.
DivergenceText divergenceText(const RemoteData& remote) {
    if (!remote.trackingRef) {
        if (remote.neverFetched)
            return {QStringLiteral("fetch to compare"),
                    QStringLiteral("Nothing has been fetched from this remote yet, so there is "
                                   "nothing here to compare against")};
        return {QStringLiteral("no copy yet"),
                QStringLiteral("This remote has no copy of the current branch yet")};
    }
    if (remote.tooFarApart)
        return {QStringLiteral("\u2014"),
                QStringLiteral("This history is too large to count quickly")};
    // If either count is missing, the text and tooltip are both empty, and showMark then hides the
    // mark.
    if (!remote.ahead || !remote.behind)
        return {};
    const QString ref = shortRef(*remote.trackingRef);
    if (*remote.ahead == 0 && *remote.behind == 0)
        return {QStringLiteral("up to date"),
                QStringLiteral("Level with ") + ref + QStringLiteral(", as of the last fetch")};
    QString text;
    if (*remote.ahead > 0)
        text += QStringLiteral("\u2191") + QString::number(*remote.ahead);
    if (*remote.behind > 0)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("\u2193") +
                QString::number(*remote.behind);
    return {text, QStringLiteral("Against ") + ref + QStringLiteral(", as of the last fetch:\n") +
                      QString::number(*remote.ahead) + QStringLiteral(" to push, ") +
                      QString::number(*remote.behind) + QStringLiteral(" to pull")};
}

// Every child widget is created in the initialiser list, so the layout code below and applyTheme
// can use them. remote_ is still default-constructed here, so this first applyTheme draws an icon
// that show_'s first call draws again.
RemoteRow::RemoteRow(Actions actions, QWidget* parent)
    : QWidget(parent),
      actions_(std::move(actions)),
      icon_(new QLabel(this)),
      name_(new ElidedLabel(this)),
      mark_(new QWidget(this)),
      markLayout_(new QHBoxLayout(mark_)),
      url_(new ElidedLabel(this)),
      progress_(new QLabel(this)),
      remove_(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 8, 4);
    row->setSpacing(16);
    row->addWidget(icon_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    // The name keeps its width; a URL too long for the row is what elides.
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    title->addWidget(name_);
    markLayout_->setContentsMargins(0, 0, 0, 0);
    markLayout_->setSpacing(2);
    title->addWidget(mark_);
    title->addStretch(1);
    texts->addLayout(title);
    url_->setFont(textStyle(TextStyle::bodySmall, font()));
    new TextColor(url_, mutedText);
    texts->addWidget(url_);
    progress_->setFont(textStyle(TextStyle::bodySmall, font()));
    new TextColor(progress_, mutedText);
    // The progress line stays hidden until show_ finds a transfer running for this remote.
    progress_->hide();
    texts->addWidget(progress_);
    row->addLayout(texts, 1);

    for (std::size_t i = 0; i < kTransfers.size(); ++i) {
        const auto kind = kTransfers[i];
        buttons_[i] = new QToolButton(this);
        buttons_[i]->setAutoRaise(true);
        buttons_[i]->setIcon(materialIcon(QString::fromLatin1(textsOf(kind).icon)));
        // The lambda reads remote_.name at click time, not when it is built, so a row that is
        // given new data starts transfers for the remote it currently shows.
        connect(buttons_[i], &QToolButton::clicked, this,
                [this, kind] { actions_.start(remote_.name, kind); });
        row->addWidget(buttons_[i]);
        spinners_[i] = new TransferSpinner(this);
        spinners_[i]->setAccessibleName(QStringLiteral("Cancel"));
        spinners_[i]->hide();
        // Cancel passes only the kind; choosing which transfer of that kind to stop is left to the
        // callback.
        connect(spinners_[i], &TransferSpinner::clicked, this,
                [this, kind] { actions_.cancel(kind); });
        row->addWidget(spinners_[i]);
    }
    remove_->setAutoRaise(true);
    remove_->setToolTip(QStringLiteral("Remove"));
    remove_->setIcon(materialIcon(QStringLiteral("remove_circle_outline")));
    connect(remove_, &QToolButton::clicked, this, [this] { actions_.remove(remote_.name); });
    row->addWidget(remove_);
    applyTheme();
}

// The index is the enum's numeric value, matching the slot order set from kTransfers.
QToolButton* RemoteRow::button(TransferKind kind) const {
    return buttons_[std::size_t(kind)];
}

TransferSpinner* RemoteRow::spinner(TransferKind kind) const {
    return spinners_[std::size_t(kind)];
}

// The first call always rebuilds. Later calls rebuild the name, URL, mark and icon only when the
// remote data differs. The transfer-dependent parts below come from state rather than from remote,
// so they are refreshed on every call.
void RemoteRow::show_(const RemoteData& remote, const VeltrinState& state,
                      const std::string& repository) {
    const bool changed = !shown_ || !(remote == remote_);
    shown_ = true;
    remote_ = remote;
    if (changed) {
        name_->setFullText(QString::fromStdString(remote.name));
        url_->setFullText(QString::fromStdString(displayUrl(remote.url)));  // no password
        showMark();
        applyTheme();  // the icon
    }
    // Each flag covers a transfer of that kind for any repository or remote. One running fetch
    // therefore disables the fetch button of every row.
    const bool fetching = state.running(TransferKind::fetch).has_value();
    const bool pulling = state.running(TransferKind::pull).has_value();
    const bool pushing = state.running(TransferKind::push).has_value();
    const QString cannotTalk =
        QStringLiteral("This build cannot talk to ") +
        QString::fromStdString(displayUrl(remote.url)) +
        QStringLiteral(": it speaks to folders, http(s), ssh and git:// addresses");
    const QString cannotPush =
        QStringLiteral("This build cannot push over git://; it pushes to folders, http(s) and ssh");
    std::optional<QString> progressLine;
    for (const auto kind : kTransfers) {
        const auto& running = state.running(kind);
        const bool mine = runsFor(running, repository, remote.name);
        const auto i = std::size_t(kind);
        const auto texts = textsOf(kind);
        // Reported progress text wins; before any arrives, the spinner's tooltip is the fallback
        // word, for example "fetching".
        const QString line = running && running->progress
                                 ? QString::fromStdString(*running->progress)
                                 : QString::fromLatin1(texts.running);
        spinners_[i]->setVisible(mine);
        spinners_[i]->setToolTip(line);
        buttons_[i]->setVisible(!mine);
        // When several kinds run for this remote, the progress line shows the first of them in
        // fetch, pull, push order.
        if (mine && !progressLine)
            progressLine = line;
        bool enabled = false;
        QString tooltip = QString::fromUtf8(texts.tooltip);
        switch (kind) {
            case TransferKind::fetch:
                enabled = remote.canTransfer && !fetching;
                break;
            case TransferKind::pull:
                // A pull is blocked both by another pull and by any running fetch.
                enabled = remote.canTransfer && !pulling && !fetching;
                break;
            default:
                // Push depends on canPush rather than canTransfer. A remote that can transfer but
                // cannot push keeps the push button disabled, with cannotPush as its tooltip.
                enabled = remote.canPush && !pushing;
                if (remote.canTransfer && !remote.canPush)
                    tooltip = cannotPush;
                break;
        }
        // This override comes last, so a remote that cannot transfer shows cannotTalk on all three
        // buttons, push included.
        if (!remote.canTransfer)
            tooltip = cannotTalk;
        buttons_[i]->setEnabled(enabled);
        buttons_[i]->setToolTip(tooltip);
    }
    progress_->setVisible(progressLine.has_value());
    if (progressLine)
        progress_->setText(*progressLine);
}

// Empties the layout first, deleting each item and its widget. A spacing item has no widget, and
// deleting a null pointer does nothing.
void RemoteRow::showMark() {
    while (auto* item = markLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The tooltip is set even when the mark is hidden for having empty text.
    const auto shown = divergenceText(remote_);
    mark_->setToolTip(shown.tooltip);
    mark_->setVisible(!shown.text.isEmpty());
    const auto small = [this](const QString& text, TextColor::ColorFor color) {
        auto* label = new QLabel(text, mark_);
        label->setFont(textStyle(TextStyle::bodySmall, font()));
        new TextColor(label, std::move(color));
        markLayout_->addWidget(label);
    };
    const auto arrow = [this](const char* icon) {
        auto* label = new QLabel(mark_);
        // The "arrow" property names the icon so that paintArrow and applyTheme can redraw this
        // label when the theme changes.
        label->setProperty("arrow", QString::fromLatin1(icon));
        paintArrow(label);
        markLayout_->addWidget(label);
    };
    // These are the cases where divergenceText gives a word, a dash or nothing instead of counts.
    // They are shown as one muted label, or as nothing when the text is empty.
    if (!remote_.trackingRef || remote_.tooFarApart || !remote_.ahead || !remote_.behind ||
        (*remote_.ahead == 0 && *remote_.behind == 0)) {
        if (!shown.text.isEmpty())
            small(shown.text, mutedText);
        return;
    }
    // The counts are built from icon labels and coloured numbers instead of the "↑"/"↓" text.
    // Ahead uses the success colour, behind uses the modified-file status colour, and 6 pixels
    // separate the two groups when both appear.
    if (*remote_.ahead > 0) {
        arrow("arrow_upward");
        small(QString::number(*remote_.ahead),
              [](const QWidget* context) { return std::optional<QColor>(successMark(context)); });
    }
    if (*remote_.behind > 0) {
        if (*remote_.ahead > 0)
            markLayout_->addSpacing(6);
        arrow("arrow_downward");
        small(QString::number(*remote_.behind),
              [](const QWidget* context) { return statusColor(FileState::modified, context); });
    }
}

// Any arrow other than arrow_upward is drawn in the modified colour. statusColor's result is
// dereferenced, so it must hold a colour for FileState::modified.
void RemoteRow::paintArrow(QLabel* label) {
    const QString icon = label->property("arrow").toString();
    const QColor color = icon == QLatin1String("arrow_upward")
                             ? successMark(this)
                             : *statusColor(FileState::modified, this);
    label->setPixmap(materialIcon(icon, color).pixmap(14, 14));
}

void RemoteRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyTheme();
}

// theming_ prevents a nested run while this one sets pixmaps. The icon depends on remote_.isLocal,
// which is why show_ calls this again whenever the remote changes.
void RemoteRow::applyTheme() {
    if (theming_)
        return;
    theming_ = true;
    const QColor muted = themeOf(this).scheme.onSurfaceVariant;
    icon_->setPixmap(
        materialIcon(remote_.isLocal ? QStringLiteral("folder") : QStringLiteral("cloud"), muted)
            .pixmap(24, 24));
    // Only repainted: replacing the mark's labels here would delete widgets
    // while a style sheet change is still walking them.
    for (auto* label : mark_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->property("arrow").isValid())
            paintArrow(label);
    theming_ = false;
}

}  // namespace veltrin::ui
