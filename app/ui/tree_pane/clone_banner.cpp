/*
 * Shows a running clone. cloneProgressValue reads a fraction from the progress line, and
 * LinearProgress draws it as a filled bar or, with no fraction, an animated sweep. CloneBanner
 * ties both to the state's running clone. Whenever the owner calls sync, the banner hides when no
 * clone runs and otherwise refreshes its title, line and bar. The sweep's timer runs only while
 * the bar is visible and has no value.
 */
#include "app/ui/tree_pane/clone_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/state/veltrin_state.h"
#include "app/ui/common/divider.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "git/remote/git_url.h"

namespace veltrin::ui {

std::optional<double> cloneProgressValue(const QString& line) {
    static const QRegularExpression percent(QStringLiteral("(\\d{1,3})%"));
    const auto match = percent.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    // "Receiving objects: 45% (9/20)" matches 45 first, giving 0.45; "999%" clamps to 100, giving
    // 1.0.
    return std::clamp(match.captured(1).toInt(), 0, 100) / 100.0;
}

LinearProgress::LinearProgress(QWidget* parent) : QWidget(parent) {
    setFixedHeight(3);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 120 steps of 16 ms make one sweep take about 1.9 s.
        phase_ = (phase_ + 1) % 120;
        update();
    });
}

void LinearProgress::setValue(std::optional<double> value) {
    // An unchanged value neither restarts the timer nor repaints.
    if (value == value_)
        return;
    value_ = value;
    // The timer runs only when visible and indeterminate; a hidden bar leaves starting it to
    // showEvent.
    if (isVisible() && !value_)
        timer_.start();
    else
        timer_.stop();
    update();
}

void LinearProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const auto& scheme = themeOf(this).scheme;
    const QRectF track(rect());
    painter.setBrush(scheme.surfaceContainerHighest);
    painter.drawRoundedRect(track, 2, 2);
    painter.setBrush(scheme.primary);
    if (value_) {
        // A 300-unit track at 0.45 fills 135 units from the left.
        painter.drawRoundedRect(QRectF(0, 0, track.width() * *value_, track.height()), 2, 2);
        return;
    }
    // A third of the width sweeping from left to right.
    const double span = track.width() / 3;
    // Phase 0 puts the segment just left of the track and phase 120 just past its right end. Width
    // 300 gives span 100, and phase 60 gives start 400 × 0.5 − 100 = 100. Intersecting with the
    // track clips the parts outside it.
    const double start = (track.width() + span) * phase_ / 120.0 - span;
    painter.drawRoundedRect(QRectF(start, 0, span, track.height()).intersected(track), 2, 2);
}

void LinearProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!value_)
        timer_.start();
}

void LinearProgress::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

CloneBanner::CloneBanner(VeltrinState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      title_(new ElidedLabel(this)),
      bar_(new LinearProgress(this)),
      progress_(new QLabel(this)),
      cancel_(new QToolButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(16, 4, 8, 6);
    inner->setSpacing(4);
    auto* top = new QHBoxLayout;
    title_->setFont(textStyle(TextStyle::bodySmall, font()));
    new TextColor(title_, mutedText);
    top->addWidget(title_, 1);
    cancel_->setAutoRaise(true);
    cancel_->setToolTip(QStringLiteral("Cancel the clone"));
    cancel_->setIcon(materialIcon(QStringLiteral("close")));
    cancel_->setIconSize(QSize(16, 16));
    connect(cancel_, &QToolButton::clicked, this,
            [this] { state_.cancelTransfer(TransferKind::clone); });
    top->addWidget(cancel_);
    inner->addLayout(top);
    inner->addWidget(bar_);
    progress_->setFont(textStyle(TextStyle::bodySmall, font()));
    new TextColor(progress_, mutedText);
    inner->addWidget(progress_);
    column->addLayout(inner);
    column->addWidget(new Divider(Qt::Horizontal, this));
    sync();
}

void CloneBanner::sync() {
    const auto& running = state_.running(TransferKind::clone);
    setVisible(running.has_value());
    if (!running)
        return;
    // A password in the URL is not shown.
    title_->setFullText(QStringLiteral("Cloning ") +
                        QString::fromStdString(displayUrl(running->name)));
    // Before any progress line, "contacting…" is shown with a sweeping bar; a line without a
    // percentage also sweeps.
    const QString line = running->progress ? QString::fromStdString(*running->progress)
                                           : QStringLiteral("contacting\u2026");
    progress_->setText(line);
    bar_->setValue(running->progress ? cloneProgressValue(line) : std::nullopt);
}

}  // namespace veltrin::ui
