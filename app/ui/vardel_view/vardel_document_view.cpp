/*
 * Shows a document as a contents rail beside a scroll area whose column holds the head, a contents
 * card and the sections, which are built lazily. setDocument computes the shape and anchors, gives
 * the section column estimated heights and fills both contents lists. rebuildAll then makes a new
 * scope and head, and rebuilds the sections already built. Scrolling tracks the current section
 * and schedules buildNearViewport through a zero-interval timer, except during a jump, whose end
 * builds instead. goTo and elementFor build a target's section on demand and flush layout before
 * any position is measured.
 */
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
#include "app/ui/vardel_view/section_column.h"
#include "app/ui/vardel_view/section_view.h"

namespace veltrin::ui {

namespace {

// Pixel widths: the column's maximum, the view width from which the rail replaces the card, the
// rail's fixed width, and the minimum side and top margin.
constexpr int kMaxColumnWidth = 980;
constexpr int kWideLayout = 840;
constexpr int kRailWidth = 236;
constexpr int kContentMargin = 24;
constexpr int kCurrentLine = 96;     // below the viewport's top
constexpr double kJumpPlace = 0.08;  // of the viewport's height
constexpr int kJumpMilliseconds = 250;
constexpr int kLayoutLevels = 24;  // deeper than any section's widgets nest

}  // namespace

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
    sections_ = new SectionColumn;
    column_->addWidget(sections_);
    column_->addStretch(1);
    scroll_->setWidget(content_);
    scroll_->viewport()->installEventFilter(this);
    row->addWidget(scroll_, 1);

    jump_ = new QVariantAnimation(this);
    jump_->setDuration(kJumpMilliseconds);
    jump_->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step moves the scroll bar; the bar's own handler then tracks the current
    // section but does not schedule builds while the jump runs.
    connect(jump_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scroll_->verticalScrollBar()->setValue(value.toInt());
    });
    // Builds deferred during the jump happen once it ends, around the place where it landed.
    connect(jump_, &QVariantAnimation::finished, this, [this] { buildNearViewport(); });

    // Single-shot with no delay, so many scroll or resize events in one event-loop pass lead to a
    // single build.
    buildTimer_ = new QTimer(this);
    buildTimer_->setSingleShot(true);
    buildTimer_->setInterval(0);
    connect(buildTimer_, &QTimer::timeout, this, &VardelDocumentView::buildNearViewport);

    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        trackCurrentSection();
        if (!isJumping())
            buildTimer_->start();
    });
    // Both contents lists number the sections in order; a row out of range, or no document, does
    // nothing.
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
    // The same source with a new name only redraws, through rebuildAll, which keeps the built
    // sections and the scroll place.
    if (source == source_ && name == name_)
        return;
    const bool sameDocument = source == source_;
    source_ = std::move(source);
    name_ = name;
    if (sameDocument) {
        rebuildAll();
        return;
    }
    // A jump still aimed at a position in the old document is stopped before the shape changes.
    jump_->stop();
    const auto& document = *source_->document();
    shape_ = vardel::DocumentShape::of(document, source_->text());
    anchors_ = vardel::anchorsOf(*shape_);
    current_ = 0;

    QStringList keys;
    keys.reserve(qsizetype(shape_->sections.size()));
    std::vector<int> estimates;
    estimates.reserve(shape_->sections.size());
    for (const auto& section : shape_->sections) {
        keys.push_back(qstring(section.key));
        estimates.push_back(estimatedSectionHeight(section));
    }
    sections_->setEstimates(std::move(estimates));
    railList_->setSections(keys);
    card_->setSections(keys);
    card_->setExpanded(false);
    rebuildAll();
    updateLayoutMode();
    // If the view is hidden, buildNearViewport returns early and the timer started in showEvent
    // builds later.
    scroll_->verticalScrollBar()->setValue(0);
    buildNearViewport();
}

void VardelDocumentView::rebuildAll() {
    if (!shape_)
        return;
    palette_ = documentPalette(this);
    // Reference clicks in the scope route to goTo; every built section is rebuilt below with this
    // new scope and palette.
    scope_ = std::make_unique<DocumentScope>(*anchors_, palette_,
                                             [this](const std::u16string& path) { goTo(path); });
    // The head is replaced and inserted at index 0, above the contents card; on the first call
    // head_ is null.
    delete head_;
    head_ = documentHead(name_, *shape_, *scope_);
    column_->insertWidget(0, head_);
    head_->show();
    // The scroll value is saved before rebuilding and restored only after flushLayout, when the
    // new heights and scroll range are known.
    const int value = scroll_->verticalScrollBar()->value();
    for (std::size_t i = 0; i < sections_->count(); ++i)
        if (sections_->isBuilt(i))
            build(i);
    flushLayout();
    scroll_->verticalScrollBar()->setValue(value);
}

void VardelDocumentView::build(std::size_t index) {
    sections_->setView(index, sectionView(shape_->sections[index], *scope_));
}

QWidget* VardelDocumentView::elementFor(const std::u16string& path) {
    if (!anchors_)
        return nullptr;
    const auto section = anchors_->sectionOf(path);
    if (!section)
        return nullptr;
    if (!sections_->isBuilt(*section)) {
        // Flushing after the build lays the section out, so the element returned has a real
        // position.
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
    // With a 700-pixel viewport the target lands 56 pixels down: a target at 1200 gives 1144,
    // clamped into the scroll range.
    const int place = int(scroll_->viewport()->height() * kJumpPlace);
    const int destination = std::clamp(top - place, bar->minimum(), bar->maximum());
    // Restarting from the bar's current value lets a second jump continue smoothly from wherever
    // the first one was.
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

int VardelDocumentView::sectionTop(std::size_t index) const {
    // A section's top in content coordinates: the column's offset plus the section's offset within
    // it.
    return sections_->y() + sections_->top(index);
}

void VardelDocumentView::buildNearViewport() {
    // Hidden widgets are not laid out: positions are known once shown.
    if (!shape_ || sections_->count() == 0 || isJumping() || !isVisible())
        return;
    flushLayout();
    auto* bar = scroll_->verticalScrollBar();
    const int height = std::max(scroll_->viewport()->height(), 1);
    // Rounds: a built section may be shorter than its estimate and let the
    // next ones in.
    for (int round = 0; round < 8; ++round) {
        const int top = bar->value();
        // From half a viewport above to two below: value 1000 with height 600 covers 700 to 2200.
        const int from = top - height / 2;
        const int to = top + height * 2;
        // The first section reaching into the range.
        const std::size_t first = sections_->indexAt(from - sections_->y());
        // The sections built above the viewport's top, with their heights
        // before.
        std::vector<std::pair<std::size_t, int>> above;
        bool builtAny = false;
        for (std::size_t i = first; i < sections_->count() && sectionTop(i) < to; ++i) {
            if (sections_->isBuilt(i))
                continue;
            // Sections starting above the top record their height before building, so that their
            // growth can be offset.
            if (sectionTop(i) < top)
                above.emplace_back(i, sections_->sectionHeight(i));
            build(i);
            builtAny = true;
        }
        // At most eight rounds; a round that builds nothing ends the loop.
        if (!builtAny)
            break;
        flushLayout();
        int grownAbove = 0;
        // For example, one section above the top estimated at 300 and built at 420 gives 120, and
        // the bar moves from top to top + 120.
        for (const auto& [i, before] : above)
            grownAbove += sections_->sectionHeight(i) - before;
        // What was on screen stays where it was.
        if (grownAbove != 0)
            bar->setValue(top + grownAbove);
    }
    trackCurrentSection();
}

void VardelDocumentView::trackCurrentSection() {
    if (sections_->count() == 0)
        return;
    const int line = scroll_->verticalScrollBar()->value() + kCurrentLine;
    const int index = int(sections_->indexAt(line - sections_->y()));
    // The lists and the signal are updated only when the index changes.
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
    // The rail and the card both need at least two sections; the divider follows the rail's
    // visibility relative to this view, which holds even while this view is hidden.
    rail_->setVisible(wide && sections > 1);
    railDivider_->setVisible(rail_->isVisibleTo(this));
    card_->setVisible(!wide && sections >= 2);
    const int available = scroll_->viewport()->width();
    // The column is centred: a 1200-pixel viewport gives sides of 110, while 900 gives (900 - 980)
    // / 2 = -40, raised to 24.
    const int side = std::max(kContentMargin, (available - kMaxColumnWidth) / 2);
    // Room below the end, so that a jump can bring even the last section
    // to the top.
    const int below = std::max(kContentMargin, scroll_->viewport()->height() - kCurrentLine);
    column_->setContentsMargins(side, kContentMargin, side, below);
}

void VardelDocumentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // buildNearViewport skips hidden views, so building is scheduled once the view is shown.
    buildTimer_->start();
}

void VardelDocumentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayoutMode();
}

bool VardelDocumentView::eventFilter(QObject* watched, QEvent* event) {
    // A viewport resize changes the margins and which sections are near the viewport.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        updateLayoutMode();
        buildTimer_->start();
    }
    return QWidget::eventFilter(watched, event);
}

void VardelDocumentView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A full rebuild only when the document palette actually differs from the one in use.
    if (event->type() == QEvent::PaletteChange && shape_ && documentPalette(this) != palette_)
        rebuildAll();
}

}  // namespace veltrin::ui
