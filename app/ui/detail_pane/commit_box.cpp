/*
 * Builds the box at the foot of the Staged tab and keeps it in step with VeltrinState. The
 * constructor lays out the last-commit card inside a holder, the message field, the identity line
 * and the commit button. Typing, the button and Ctrl+Enter are wired to update_() and commit().
 * update_() reads the staging area, the last commit and the committing flag, and sets visibility,
 * texts and the button's enabled state; commit() acts only when that state allows it.
 * Theme-dependent pixmaps are redrawn by restyle(), and TextColor helpers recolour the labels.
 */
#include "app/ui/detail_pane/commit_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/common/icons.h"
#include "app/ui/common/semantic_colors.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/common/text_color.h"
#include "app/state/veltrin_state.h"

namespace veltrin::ui {

namespace {

// The card naming the last commit, filled with the success background.
class SuccessCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(successBackground(this));
        painter.drawRoundedRect(rect(), 12, 12);
    }
};

// A circle of radius 14 in the success-mark colour with a white tick.
QPixmap tickMark(const QWidget* context) {
    // The pixmap is sized in device pixels and tagged with the ratio: on a 2x screen it holds 56
    // by 56 pixels but lays out as 28 by 28.
    const qreal ratio = context->devicePixelRatioF();
    QPixmap pixmap(QSize(28, 28) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(successMark(context));
    painter.drawEllipse(QRectF(0, 0, 28, 28));
    // The 18-pixel tick placed at 5,5 is centred in the 28-pixel circle, since 5 + 18 + 5 = 28.
    materialIcon("check", QColor(Qt::white)).paint(&painter, QRect(5, 5, 18, 18));
    return pixmap;
}

// The message field is two lines tall at least and grows to four before it scrolls.
constexpr int kMinLines = 2;
constexpr int kMaxLines = 4;

}  // namespace

QString commitButtonText(int staged, bool committing) {
    if (committing)
        return QString::fromUtf8("Committing…");
    // Only exactly 1 is singular; 0 reads "Commit 0 files".
    return "Commit " + QString::number(staged) + (staged == 1 ? " file" : " files");
}

CommitBox::CommitBox(VeltrinState& state, std::string repository, QWidget* parent)
    : QFrame(parent),
      state_(state),
      repository_(std::move(repository)),
      card_(new SuccessCard(this)),
      tick_(new QLabel(card_)),
      committed_(new QLabel(card_)),
      summary_(new ElidedLabel(card_)),
      dismiss_(new QToolButton(card_)),
      message_(new QPlainTextEdit(this)),
      identity_(new ElidedLabel(this)),
      commit_(new QPushButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);

    auto* cardRow = new QHBoxLayout(card_);
    cardRow->setContentsMargins(12, 8, 4, 8);
    cardRow->setSpacing(12);
    cardRow->addWidget(tick_);
    auto* cardTexts = new QVBoxLayout;
    cardTexts->setSpacing(0);
    committed_->setFont(textStyle(TextStyle::bodySmall, font()));
    auto summaryFont = textStyle(TextStyle::bodyMedium, font());
    summaryFont.setWeight(QFont::DemiBold);
    summary_->setFont(summaryFont);
    cardTexts->addWidget(committed_);
    cardTexts->addWidget(summary_);
    cardRow->addLayout(cardTexts, 1);
    dismiss_->setAutoRaise(true);
    dismiss_->setToolTip("Dismiss");
    cardRow->addWidget(dismiss_);
    // Dismissing goes through the state; the card hides when update_ next finds no last commit.
    connect(dismiss_, &QToolButton::clicked, this, [this] { state_.dismissLastCommit(); });
    // The card and the gap under it come and go together.
    cardHolder_ = new QWidget(this);
    auto* holder = new QVBoxLayout(cardHolder_);
    holder->setContentsMargins(0, 0, 0, 12);
    holder->addWidget(card_);
    layout->addWidget(cardHolder_);

    auto* caption = new QLabel("Commit message", this);
    caption->setFont(textStyle(TextStyle::bodySmall, font()));
    caption->setBuddy(message_);
    layout->addWidget(caption);
    layout->addSpacing(4);
    message_->setAccessibleName("Commit message");
    // Tab moves focus instead of inserting a tab, and the event filter takes Ctrl+Enter before the
    // editor would insert a newline.
    message_->setTabChangesFocus(true);
    message_->installEventFilter(this);
    layout->addWidget(message_);
    // The button depends on the message being non-blank, so every edit re-runs update_ as well as
    // resizing the field.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        fitMessageHeight();
        update_();
    });
    layout->addSpacing(12);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    identity_->setFont(textStyle(TextStyle::bodySmall, font()));
    bottom->addWidget(identity_, 1);
    bottom->addWidget(commit_);
    layout->addLayout(bottom);
    connect(commit_, &QPushButton::clicked, this, [this] { commit(); });

    const auto onSuccess = [](const QWidget* context) -> std::optional<QColor> {
        return onSuccessBackground(context);
    };
    new TextColor(committed_, onSuccess);
    new TextColor(summary_, onSuccess);
    // The colour is computed from identityMissing_ each time it is applied, so update_ only calls
    // apply() when that flag flips.
    identityColor_ = new TextColor(identity_, [this](const QWidget* context) {
        const auto& scheme = themeOf(context).scheme;
        return identityMissing_ ? scheme.error : scheme.onSurfaceVariant;
    });

    fitMessageHeight();
    restyle();
    update_();
}

void CommitBox::update_() {
    const auto& area = state_.staging();
    // Without a loaded staging area the whole box hides and nothing else is updated.
    setVisible(area.has_value());
    if (!area)
        return;

    const auto& last = state_.lastCommit();
    cardHolder_->setVisible(last.has_value());
    if (last) {
        // Shows the first eight characters of the commit id.
        committed_->setText("Committed " + QString::fromStdString(last->id.substr(0, 8)));
        summary_->setFullText(QString::fromStdString(last->summary));
    }

    const bool missing = !area->identity.has_value();
    identity_->setFullText(missing ? QString("Set user.name and user.email to commit")
                                   : QString::fromStdString(*area->identity));
    if (missing != identityMissing_) {
        identityMissing_ = missing;
        identityColor_->apply();
    }

    const int staged = static_cast<int>(area->staged().size());
    commit_->setText(commitButtonText(staged, state_.committing()));
    // All five must hold: something staged, a message with more than whitespace, an identity, no
    // conflicts, and no commit under way.
    commit_->setEnabled(staged > 0 && !message_->toPlainText().trimmed().isEmpty() && !missing &&
                        !area->hasConflicts() && !state_.committing());
}

QCoro::Task<> CommitBox::commit() {
    // Ctrl+Enter calls commit() whatever the button shows, so the button's enabled state gates
    // both triggers.
    if (!commit_->isEnabled())
        co_return;
    // The box can be destroyed while the commit is awaited. The QPointer is then null, and the
    // message field is left alone.
    QPointer<CommitBox> self(this);
    auto made = co_await state_.commitStaged(repository_, message_->toPlainText().toStdString());
    // The message is cleared only when a commit was made, so after a failure the typed text
    // remains for another try.
    if (self && made)
        message_->clear();
}

bool CommitBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == message_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            commit();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CommitBox::fitMessageHeight() {
    // For a plain-text document the size's height counts lines. One line is raised to 2, and ten
    // lines are cut to 4.
    const int lines =
        std::clamp(static_cast<int>(message_->document()->size().height()), kMinLines, kMaxLines);
    const QFontMetrics metrics(message_->font());
    const auto margins = message_->contentsMargins();
    // With 4 lines at 17 px spacing, a 4 px document margin, zero contents margins and a 1 px
    // frame, this gives 68 + 8 + 0 + 2 = 78.
    const int height = lines * metrics.lineSpacing() +
                       2 * static_cast<int>(message_->document()->documentMargin()) +
                       margins.top() + margins.bottom() + 2 * message_->frameWidth();
    // Setting the height only when it differs avoids a relayout on keystrokes that keep the line
    // count.
    if (message_->height() != height)
        message_->setFixedHeight(height);
}

void CommitBox::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void CommitBox::paintEvent(QPaintEvent*) {
    // The surface raised to elevation 3: tinted with the primary colour.
    const auto& scheme = themeOf(this).scheme;
    QPainter painter(this);
    // Mixes the surface 11% toward primary and draws a one-pixel outline along the top edge.
    painter.fillRect(rect(), mixColors(scheme.surface, scheme.primary, 0.11));
    painter.setPen(scheme.outlineVariant);
    painter.drawLine(rect().topLeft(), rect().topRight());
}

void CommitBox::restyle() {
    // Both pixmaps take colours from the current theme, so they are redrawn on every palette or
    // style change as well as at construction.
    tick_->setPixmap(tickMark(this));
    dismiss_->setIcon(materialIcon("close", onSuccessBackground(this)));
}

}  // namespace veltrin::ui
