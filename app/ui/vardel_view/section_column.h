// SectionColumn: the document's sections one below the other, each taking
// an estimated height until its view is built. Only built sections are
// widgets: a document of thousands of sections costs a vector of heights,
// not thousands of widgets to lay out and paint.
#pragma once

#include <QWidget>

#include <cstddef>
#include <vector>

namespace veltrin::ui {

class SectionColumn : public QWidget {
    Q_OBJECT
public:
    explicit SectionColumn(QWidget* parent = nullptr);

    // Drops every built view and starts over with one section per height.
    void setEstimates(std::vector<int> heights);
    // Shows `view` as section `index`, replacing the one built before.
    void setView(std::size_t index, QWidget* view);
    bool isBuilt(std::size_t index) const { return views_[index] != nullptr; }

    std::size_t count() const { return heights_.size(); }
    // Where section `index` begins and how tall it is, in this widget.
    int top(std::size_t index) const { return tops_[index]; }
    int sectionHeight(std::size_t index) const { return heights_[index]; }
    // The section holding `y` (the first for y above it, the last below).
    std::size_t indexAt(int y) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Measures the built views at the current width and places them.
    void arrange();
    int measure(QWidget* view) const;

    std::vector<int> heights_;
    std::vector<int> tops_;  // one more than the sections: the end
    std::vector<QWidget*> views_;
};

}  // namespace veltrin::ui
