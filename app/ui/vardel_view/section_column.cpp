/*
 * Places the document's sections by hand, using stored heights and running tops. setEstimates
 * fills the heights with guesses, and setView puts a built widget in one slot. arrange measures
 * the built views at the current width, swaps their estimates for real heights and recomputes the
 * tops. The size hint is the total height, so a scroll area around the column sees the whole
 * document even while most sections are unbuilt.
 */
#include "app/ui/vardel_view/section_column.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

namespace veltrin::ui {

SectionColumn::SectionColumn(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // tops_ holds one more entry than heights_; with no sections it is just [0], so the size hint
    // is 0 high.
    tops_.push_back(0);
}

void SectionColumn::setEstimates(std::vector<int> heights) {
    // The column takes over the views given to setView, so it deletes them here.
    for (auto* view : views_)
        delete view;
    heights_ = std::move(heights);
    views_.assign(heights_.size(), nullptr);
    tops_.assign(heights_.size() + 1, 0);
    for (std::size_t i = 0; i < heights_.size(); ++i)
        tops_[i + 1] = tops_[i] + heights_[i];
    updateGeometry();
}

void SectionColumn::setView(std::size_t index, QWidget* view) {
    // Deleting the previous view, or null when none was built, makes this a replace; index must be
    // below count().
    delete views_[index];
    views_[index] = view;
    view->setParent(this);
    view->show();
    arrange();
}

std::size_t SectionColumn::indexAt(int y) const {
    if (heights_.empty())
        return 0;
    // The search leaves out the last top (the end). With tops 0, 100, 250, 300: y 120 finds 250 at
    // position 2 and gives section 1; y 400 gives the last section, 2; y -5 finds position 0 and
    // is clamped to 0.
    const auto after = std::upper_bound(tops_.begin(), tops_.end() - 1, y);
    return std::size_t(std::max<std::ptrdiff_t>(0, after - tops_.begin() - 1));
}

QSize SectionColumn::sizeHint() const {
    return {0, tops_.back()};
}

int SectionColumn::measure(QWidget* view) const {
    const int height =
        view->hasHeightForWidth() ? view->heightForWidth(width()) : view->sizeHint().height();
    // Wrapping content is measured by heightForWidth; the result is never below the view's minimum
    // size hint or 0.
    return std::max({height, view->minimumSizeHint().height(), 0});
}

void SectionColumn::arrange() {
    bool changed = false;
    for (std::size_t i = 0; i < views_.size(); ++i) {
        if (!views_[i])
            continue;
        const int height = measure(views_[i]);
        changed = changed || height != heights_[i];
        heights_[i] = height;
    }
    // The tops and the size hint are recomputed only when some measured height changed, so an
    // unchanged arrange triggers no new geometry update.
    if (changed) {
        for (std::size_t i = 0; i < heights_.size(); ++i)
            tops_[i + 1] = tops_[i] + heights_[i];
        updateGeometry();
    }
    for (std::size_t i = 0; i < views_.size(); ++i)
        if (views_[i])
            views_[i]->setGeometry(0, tops_[i], width(), heights_[i]);
}

bool SectionColumn::event(QEvent* event) {
    // A built view whose contents changed asks its parent to lay out again.
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    return QWidget::event(event);
}

void SectionColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only a width change re-measures, since the measured heights depend on the width alone.
    if (event->size().width() != event->oldSize().width())
        arrange();
}

}  // namespace veltrin::ui
