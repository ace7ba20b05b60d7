/*
 * Turns pull, push and fetch outcomes into dismissable cards. The free predicates and title
 * functions read an outcome's error, conflict, refused-reference and sign-in fields. The forPull,
 * forPush and forFetch factories put their results into a Content, and the constructor lays that
 * Content out as labels and a close button. A "Force push" button is added only for a forceable
 * push that was given a force callback. The fill chosen in Content drives both paintEvent's
 * background and applyTheme's text and icon colour, and applyTheme runs again on every palette or
 * style change.
 */
#include "app/ui/detail_pane/outcome_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/state/remote_transfers.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/monospace.h"
#include "app/ui/common/semantic_colors.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Converts each line in order; an empty input gives an empty vector, so the card shows no
// monospace lines.
std::vector<QString> textsOf(const std::vector<std::string>& lines) {
    std::vector<QString> out;
    for (const auto& line : lines)
        out.push_back(qs(line));
    return out;
}

// Keeps absence: a missing text stays std::nullopt, and the constructor then adds no error label.
std::optional<QString> textOf(const std::optional<std::string>& text) {
    return text ? std::optional<QString>(qs(*text)) : std::nullopt;
}

}  // namespace

bool pullIsOk(const PullOutcome& outcome) {
    return !pullError(outcome) && outcome.conflicts.empty() && !outcome.fetch.needsCredentials;
}

bool pushIsOk(const PushOutcome& outcome) {
    return !outcome.error && outcome.rejectedRefs.empty() && !outcome.needsCredentials;
}

// Any error rules forcing out first, whatever the lines say. Otherwise it returns true as soon as
// one refused line contains "fast-forward", for example a line that reports "non-fast-forward".
bool pushCanBeForced(const PushOutcome& outcome) {
    if (outcome.error)
        return false;
    for (const auto& line : outcome.rejectedRefs)
        if (line.find("fast-forward") != std::string::npos)
            return true;
    return false;
}

// The checks run in a fixed priority: a wanted sign-in before an error, an error before conflicts,
// and conflicts before the merge result. A pull that needs a sign-in is titled as such even if it
// also reports an error.
QString pullTitle(const PullOutcome& outcome) {
    const QString remote = qs(outcome.remote);
    if (outcome.fetch.needsCredentials)
        return remote + QStringLiteral(" needs a sign-in");
    if (pullError(outcome))
        return QStringLiteral("Pull from ") + remote + QStringLiteral(" failed");
    // For example, 1 conflict gives "1 file needs resolving" and 3 give "3 files need resolving".
    if (!outcome.conflicts.empty()) {
        const auto count = outcome.conflicts.size();
        return QString::number(count) +
               (count == 1 ? QStringLiteral(" file needs") : QStringLiteral(" files need")) +
               QStringLiteral(" resolving");
    }
    // Any other outcome string falls through to "Merged <remote>".
    if (outcome.outcome == "alreadyUpToDate")
        return QStringLiteral("Nothing new to merge");
    if (outcome.outcome == "fastForward")
        return QStringLiteral("Moved forward to ") + remote;
    return QStringLiteral("Merged ") + remote;
}

// Same priority as pullTitle: sign-in, then error, then refusal, then success. A push that updated
// no reference reads as the remote already having the commits; otherwise objectCount 12 to origin
// gives "Pushed 12 objects to origin".
QString pushTitle(const PushOutcome& outcome) {
    const QString remote = qs(outcome.remote);
    if (outcome.needsCredentials)
        return remote + QStringLiteral(" needs a sign-in");
    if (outcome.error)
        return QStringLiteral("Push to ") + remote + QStringLiteral(" failed");
    if (!outcome.rejectedRefs.empty())
        return QStringLiteral("Push to ") + remote + QStringLiteral(" refused");
    if (outcome.updatedRefs.empty())
        return remote + QStringLiteral(" already has these commits");
    return QStringLiteral("Pushed ") + QString::number(outcome.objectCount) +
           QStringLiteral(" objects to ") + remote;
}

// Mirrors pushTitle without the refusal case, giving for example "Fetched 5 objects from origin",
// or "No new commits on origin" when no reference moved.
QString fetchTitle(const FetchOutcome& outcome) {
    const QString remote = qs(outcome.remote);
    if (outcome.needsCredentials)
        return remote + QStringLiteral(" needs a sign-in");
    if (outcome.error)
        return QStringLiteral("Fetch from ") + remote + QStringLiteral(" failed");
    if (outcome.updatedRefs.empty())
        return QStringLiteral("No new commits on ") + remote;
    return QStringLiteral("Fetched ") + QString::number(outcome.objectCount) +
           QStringLiteral(" objects from ") + remote;
}

// Pull cards never get a force button: the force callback passed on is empty and canForce stays
// false. A pull that pullIsOk accepts gets the success fill, and anything else gets the error
// fill.
OutcomeCard* OutcomeCard::forPull(const PullOutcome& outcome, std::function<void()> dismiss,
                                  QWidget* parent) {
    Content content;
    content.fill = pullIsOk(outcome) ? Fill::success : Fill::error;
    content.title = pullTitle(outcome);
    // The lines are the conflicted paths, so a clean pull shows none.
    content.lines = textsOf(outcome.conflicts);
    content.error = textOf(pullError(outcome));
    return new OutcomeCard(content, std::move(dismiss), {}, parent);
}

OutcomeCard* OutcomeCard::forPush(const PushOutcome& outcome, std::function<void()> dismiss,
                                  std::function<void()> force, QWidget* parent) {
    Content content;
    // A good push gets the neutral fill, not the success fill. A push that needs a sign-in also
    // fails pushIsOk and gets the error fill.
    content.fill = pushIsOk(outcome) ? Fill::neutral : Fill::error;
    content.title = pushTitle(outcome);
    // Updated references come first and refused ones follow, each group in its original order.
    content.lines = textsOf(outcome.updatedRefs);
    for (const auto& line : outcome.rejectedRefs)
        content.lines.push_back(qs(line));
    content.error = textOf(outcome.error);
    // The button appears only when this is true and the caller's force callback is non-empty, as
    // the constructor checks both.
    content.canForce = pushCanBeForced(outcome);
    return new OutcomeCard(content, std::move(dismiss), std::move(force), parent);
}

OutcomeCard* OutcomeCard::forFetch(const FetchOutcome& outcome, std::function<void()> dismiss,
                                   QWidget* parent) {
    Content content;
    // Only an error turns a fetch card to the error fill. A fetch that merely needs a sign-in
    // keeps the neutral fill while its title asks for the sign-in.
    content.fill = outcome.error ? Fill::error : Fill::neutral;
    content.title = fetchTitle(outcome);
    content.lines = textsOf(outcome.updatedRefs);
    content.error = textOf(outcome.error);
    return new OutcomeCard(content, std::move(dismiss), {}, parent);
}

// close_ is built in the member initialiser so that applyTheme, called at the end, can recolour
// it. Every text label goes into texts_ for the same reason; the force button is not in texts_ and
// is not recoloured by applyTheme.
OutcomeCard::OutcomeCard(const Content& content, std::function<void()> dismiss,
                         std::function<void()> force, QWidget* parent)
    : QFrame(parent), content_(content), close_(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    // The title starts from the bodyMedium style and is then raised to medium weight. The order
    // matters, because setting the style afterwards would replace the font and drop the weight.
    auto* title = new QLabel(content_.title, this);
    title->setWordWrap(true);
    title->setFont(textStyle(TextStyle::bodyMedium, font()));
    auto titleFont = title->font();
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    texts_.push_back(title);
    for (const auto& line : content_.lines) {
        auto* label = new QLabel(line, this);
        // Reference and path lines are monospace and can be selected with the mouse, as can the
        // error text below.
        label->setFont(monospaceStyle(this));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
        column->addWidget(label);
        texts_.push_back(label);
    }
    if (content_.error) {
        auto* error = new QLabel(*content_.error, this);
        error->setWordWrap(true);
        error->setFont(textStyle(TextStyle::bodySmall, font()));
        error->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(error);
        texts_.push_back(error);
    }
    if (content_.canForce && force) {
        column->addSpacing(8);
        force_ = new QPushButton(QStringLiteral("Force push"), this);
        force_->setProperty("outlined", true);
        // The lambda holds its own copy of force, so the callback stays valid after this
        // constructor returns.
        connect(force_, &QPushButton::clicked, this, [force] { force(); });
        column->addWidget(force_, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
    close_->setAutoRaise(true);
    close_->setToolTip(QStringLiteral("Dismiss"));
    close_->setIcon(materialIcon(QStringLiteral("close")));
    // dismiss is copied into the lambda the same way. The card does not remove itself; it only
    // reports the click.
    connect(close_, &QToolButton::clicked, this, [dismiss] { dismiss(); });
    row->addWidget(close_, 0, Qt::AlignTop);
    applyTheme();
}

// The fill choice pairs with applyTheme's text colour, and neutral uses surfaceContainerHighest.
// The 12-pixel rounded rectangle is drawn first, and then QFrame paints its frame over it.
void OutcomeCard::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& scheme = themeOf(this).scheme;
    QColor fill = scheme.surfaceContainerHighest;
    if (content_.fill == Fill::success)
        fill = successBackground(this);
    else if (content_.fill == Fill::error)
        fill = scheme.errorContainer;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    QFrame::paintEvent(event);
}

// The base handler runs first. Palette and style changes then re-derive the text and icon colours
// from the current theme.
void OutcomeCard::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyTheme();
}

// theming_ stops a nested call while this one runs, for example one that arrives through
// changeEvent if the colour changes below raise a palette or style change.
void OutcomeCard::applyTheme() {
    if (theming_)
        return;
    theming_ = true;
    const auto& scheme = themeOf(this).scheme;
    QColor text = scheme.onSurface;
    if (content_.fill == Fill::success)
        text = onSuccessBackground(this);
    else if (content_.fill == Fill::error)
        text = scheme.onErrorContainer;
    for (auto* label : texts_)
        setTextColor(label, text);
    // The close icon is rendered again in the text colour, so it matches the fill on each theme.
    close_->setIcon(materialIcon(QStringLiteral("close"), text));
    theming_ = false;
}

}  // namespace veltrin::ui
