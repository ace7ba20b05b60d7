/*
 * Shows a repository's key facts as a wrapping row of chips. factTexts turns a RepositorySummary
 * into five strings in a fixed order, and RepositoryFacts keeps five FactChips in a FlowLayout and
 * copies the strings in by index on each setSummary. Each FactChip draws its own outlined, rounded
 * border and repaints its icon in the theme's primary colour when the palette or style changes.
 */
#include "app/ui/detail_pane/repository_facts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/ui/common/flow_layout.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

namespace {

// The suffix carries its own leading space: counted(1, " branch", " branches") gives "1 branch",
// and 0 gives "0 branches".
QString counted(int count, const char* one, const char* many) {
    return QString::number(count) + (count == 1 ? one : many);
}

}  // namespace

std::array<QString, 5> factTexts(const RepositorySummary& summary) {
    QString head;
    // Detached outranks a branch name; the id is cut to 8 characters, or shown whole if it is
    // shorter.
    if (summary.detached) {
        head =
            "detached at " + (summary.headId ? QString::fromStdString(summary.headId->substr(0, 8))
                                             : QString::fromUtf8("—"));
    } else if (summary.branch) {
        head = QString::fromStdString(*summary.branch);
    } else {
        head = "no branch";
    }
    // The order must match chips_: HEAD, changed, untracked, branches, tags.
    return {head, QString::number(summary.changed) + " changed",
            QString::number(summary.untracked) + " untracked",
            counted(static_cast<int>(summary.branches.size()), " branch", " branches"),
            counted(static_cast<int>(summary.tags.size()), " tag", " tags")};
}

FactChip::FactChip(const QString& icon, QWidget* parent)
    : QWidget(parent), iconName_(icon), text_(new QLabel(this)) {
    setFixedHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(6);
    // The icon label exists only when an icon name is given at construction; setIcon cannot add
    // one later.
    if (!icon.isEmpty()) {
        icon_ = new QLabel(this);
        icon_->setFixedSize(18, 18);
        row->addWidget(icon_);
    }
    row->addWidget(text_);
    restyle();
}

void FactChip::setText(const QString& text) {
    // An unchanged text is not set again, so setSummary leaves such chips alone.
    if (text_->text() != text)
        text_->setText(text);
}

void FactChip::setIcon(const QString& icon) {
    if (iconName_ == icon)
        return;
    iconName_ = icon;
    restyle();
}

QString FactChip::text() const {
    return text_->text();
}

void FactChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themeOf(this).scheme.outlineVariant, 1));
    // A half-unit inset keeps the 1-unit pen inside the widget instead of clipped at its edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void FactChip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void FactChip::restyle() {
    // Chips made without an icon have no label to repaint.
    if (icon_)
        icon_->setPixmap(materialIcon(iconName_, themeOf(this).scheme.primary).pixmap(18, 18));
}

RepositoryFacts::RepositoryFacts(QWidget* parent) : QWidget(parent) {
    auto* flow = new FlowLayout(this, 8);
    flow->setContentsMargins(16, 16, 16, 16);
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        // Only the first chip, HEAD, gets an icon.
        chips_[i] = new FactChip(i == 0 ? "commit" : QString(), this);
        flow->addWidget(chips_[i]);
    }
}

void RepositoryFacts::setSummary(const RepositorySummary& summary) {
    const auto texts = factTexts(summary);
    for (std::size_t i = 0; i < chips_.size(); ++i)
        chips_[i]->setText(texts[i]);
}

}  // namespace veltrin::ui
