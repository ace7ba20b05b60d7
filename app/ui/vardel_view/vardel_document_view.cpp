#include "app/ui/vardel_view/vardel_document_view.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "app/ui/common/divider.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/vardel_view/contents_list.h"
#include "app/ui/vardel_view/document_scope.h"
#include "app/ui/vardel_view/document_text.h"
#include "app/ui/vardel_view/section_view.h"

namespace veltrin::ui {

namespace {

constexpr int kMaxColumnWidth = 980;
constexpr int kWideLayout = 840;
constexpr int kRailWidth = 236;
constexpr int kContentMargin = 24;
constexpr int kCurrentLine = 96;     // below the viewport's top
constexpr double kJumpPlace = 0.08;  // of the viewport's height
constexpr int kJumpMilliseconds = 250;
constexpr int kLayoutLevels = 24;  // deeper than any section's widgets nest

}  // namespace

// The place of one section: an estimated height until its view is built.
class SectionSlot : public QWidget {
public:
    explicit SectionSlot(int estimatedHeight) {
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        setMinimumHeight(estimatedHeight);
    }
    bool isBuilt() const { return view_ != nullptr; }
    void setView(QWidget* view) {
        delete view_;
        view_ = view;
        setMinimumHeight(0);
        layout_->addWidget(view_);
        // Shown now rather than on the next turn of the event loop, so that
        // the layout counts it at once.
        view_->show();
    }

private:
    QVBoxLayout* layout_;
    QWidget* view_ = nullptr;
};

VardelDocumentView::VardelDocumentView(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    rail_ = new QWidget;
    rail_->setFixedWidth(kRailWidth);
    auto* railColumn = new QVBoxLayout(rail_);
    railColumn->setContentsMargins(12, 16, 8, 8);
    railColumn->setSpacing(8);
    auto* railHeading = new QLabel(QStringLiteral("Contents"));
    railHeading->setFont(textStyle(TextStyle::titleSmall, railHeading->font()));
    railHeading->setContentsMargins(8, 0, 0, 0);
    railColumn->addWidget(railHeading);
    railList_ = new ContentsList(false);
    railColumn->addWidget(railList_, 1);
    row->addWidget(rail_);
    railDivider_ = new Divider(Qt::Vertical);
    row->addWidget(railDivider_);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setSpacing(8);
    card_ = new ContentsCard;
    column_->addWidget(card_);
    sections_ = new QWidget;
    sectionsLayout_ = new QVBoxLayout(sections_);
    sectionsLayout_->setContentsMargins(0, 0, 0, 0);
    sectionsLayout_->setSpacing(0);
    column_->addWidget(sections_);
    column_->addStretch(1);
    scroll_->setWidget(content_);
    scroll_->viewport()->installEventFilter(this);
    row->addWidget(scroll_, 1);

    jump_ = new QVariantAnimation(this);
    jump_->setDuration(kJumpMilliseconds);
    jump_->setEasingCurve(QEasingCurve::OutCubic);
    connect(jump_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scroll_->verticalScrollBar()->setValue(value.toInt());
    });
    connect(jump_, &QVariantAnimation::finished, this, [this] { buildNearViewport(); });

    buildTimer_ = new QTimer(this);
    buildTimer_->setSingleShot(true);
    buildTimer_->setInterval(0);
    connect(buildTimer_, &QTimer::timeout, this, &VardelDocumentView::buildNearViewport);

    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        trackCurrentSection();
        if (!isJumping())
            buildTimer_->start();
    });
    const auto choose = [this](int index) {
        if (shape_ && index >= 0 && std::size_t(index) < shape_->sections.size())
            goTo(shape_->sections[std::size_t(index)].key);
    };
    connect(railList_, &ContentsList::chosen, this, choose);
    connect(card_->list(), &ContentsList::chosen, this, choose);

    palette_ = documentPalette(this);
    updateLayoutMode();
}

VardelDocumentView::~VardelDocumentView() = default;

void VardelDocumentView::setDocument(std::shared_ptr<const vardel::DocumentSource> source,
                                     const QString& name) {
    if (source == source_ && name == name_)
        return;
    const bool sameDocument = source == source_;
    source_ = std::move(source);
    name_ = name;
    if (sameDocument) {
        rebuildAll();
        return;
    }
    jump_->stop();
    const auto& document = *source_->document();
    shape_ = vardel::DocumentShape::of(document, source_->text());
    anchors_ = vardel::anchorsOf(*shape_);
    current_ = 0;

    for (auto* slot : slots_)
        delete slot;
    slots_.clear();
    QStringList keys;
    keys.reserve(qsizetype(shape_->sections.size()));
    slots_.reserve(shape_->sections.size());
    for (const auto& section : shape_->sections) {
        keys.push_back(qstring(section.key));
        auto* slot = new SectionSlot(estimatedSectionHeight(section));
        slots_.push_back(slot);
        sectionsLayout_->addWidget(slot);
    }
    railList_->setSections(keys);
    card_->setSections(keys);
    card_->setExpanded(false);
    rebuildAll();
    updateLayoutMode();
    scroll_->verticalScrollBar()->setValue(0);
    buildNearViewport();
}

void VardelDocumentView::rebuildAll() {
    if (!shape_)
        return;
    palette_ = documentPalette(this);
    scope_ = std::make_unique<DocumentScope>(*anchors_, palette_,
                                             [this](const std::u16string& path) { goTo(path); });
    delete head_;
    head_ = documentHead(name_, *shape_, *scope_);
    column_->insertWidget(0, head_);
    head_->show();
    const int value = scroll_->verticalScrollBar()->value();
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i]->isBuilt())
            build(i);
    flushLayout();
    scroll_->verticalScrollBar()->setValue(value);
}

void VardelDocumentView::build(std::size_t index) {
    slots_[index]->setView(sectionView(shape_->sections[index], *scope_));
}

QWidget* VardelDocumentView::elementFor(const std::u16string& path) {
    if (!anchors_)
        return nullptr;
    const auto section = anchors_->sectionOf(path);
    if (!section)
        return nullptr;
    if (!slots_[*section]->isBuilt()) {
        build(*section);
        flushLayout();
    }
    return scope_->elementFor(path);
}

void VardelDocumentView::goTo(const std::u16string& path) {
    QWidget* target = elementFor(path);
    if (!target)
        return;
    auto* bar = scroll_->verticalScrollBar();
    const int top = target->mapTo(content_, QPoint(0, 0)).y();
    const int place = int(scroll_->viewport()->height() * kJumpPlace);
    const int destination = std::clamp(top - place, bar->minimum(), bar->maximum());
    jump_->stop();
    jump_->setStartValue(bar->value());
    jump_->setEndValue(destination);
    jump_->start();
}

bool VardelDocumentView::isJumping() const {
    return jump_->state() == QAbstractAnimation::Running;
}

void VardelDocumentView::flushLayout() {
    // Lays the content out now, so positions and the scroll range are
    // current. A layout request handled posts one to the parent: a round
    // per level of nesting, up to the content, which the scroll area sizes
    // on its request.
    for (int level = 0; level < kLayoutLevels; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

int VardelDocumentView::slotTop(std::size_t index) const {
    return sections_->y() + slots_[index]->y();
}

void VardelDocumentView::buildNearViewport() {
    // Hidden widgets are not laid out: positions are known once shown.
    if (!shape_ || slots_.empty() || isJumping() || !isVisible())
        return;
    flushLayout();
    auto* bar = scroll_->verticalScrollBar();
    const int height = std::max(scroll_->viewport()->height(), 1);
    // Rounds: a built section may be shorter than its estimate and let the
    // next ones in.
    for (int round = 0; round < 8; ++round) {
        const int top = bar->value();
        const int from = top - height / 2;
        const int to = top + height * 2;
        // The first section reaching into the range.
        auto first =
            std::size_t(std::upper_bound(slots_.begin(), slots_.end(), from,
                                         [this](int y, SectionSlot* slot) {
                                             return y < sections_->y() + slot->y() + slot->height();
                                         }) -
                        slots_.begin());
        // The sections built above the viewport's top, with their heights
        // before.
        std::vector<std::pair<std::size_t, int>> above;
        bool builtAny = false;
        for (std::size_t i = first; i < slots_.size() && slotTop(i) < to; ++i) {
            if (slots_[i]->isBuilt())
                continue;
            if (slotTop(i) < top)
                above.emplace_back(i, slots_[i]->height());
            build(i);
            builtAny = true;
        }
        if (!builtAny)
            break;
        flushLayout();
        int grownAbove = 0;
        for (const auto& [i, before] : above)
            grownAbove += slots_[i]->height() - before;
        // What was on screen stays where it was.
        if (grownAbove != 0)
            bar->setValue(top + grownAbove);
    }
    trackCurrentSection();
}

void VardelDocumentView::trackCurrentSection() {
    if (slots_.empty())
        return;
    const int line = scroll_->verticalScrollBar()->value() + kCurrentLine;
    const auto after = std::upper_bound(
        slots_.begin(), slots_.end(), line,
        [this](int y, SectionSlot* slot) { return y < sections_->y() + slot->y(); });
    const int index = std::max(0, int(after - slots_.begin()) - 1);
    if (index == current_)
        return;
    current_ = index;
    railList_->setCurrent(index);
    card_->list()->setCurrent(index);
    emit currentSectionChanged(index);
}

void VardelDocumentView::updateLayoutMode() {
    const bool wide = width() >= kWideLayout;
    const std::size_t sections = shape_ ? shape_->sections.size() : 0;
    rail_->setVisible(wide && sections > 1);
    railDivider_->setVisible(rail_->isVisibleTo(this));
    card_->setVisible(!wide && sections >= 2);
    const int available = scroll_->viewport()->width();
    const int side = std::max(kContentMargin, (available - kMaxColumnWidth) / 2);
    // Room below the end, so that a jump can bring even the last section
    // to the top.
    const int below = std::max(kContentMargin, scroll_->viewport()->height() - kCurrentLine);
    column_->setContentsMargins(side, kContentMargin, side, below);
}

void VardelDocumentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    buildTimer_->start();
}

void VardelDocumentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayoutMode();
}

bool VardelDocumentView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        updateLayoutMode();
        buildTimer_->start();
    }
    return QWidget::eventFilter(watched, event);
}

void VardelDocumentView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && shape_ && documentPalette(this) != palette_)
        rebuildAll();
}

}  // namespace veltrin::ui
