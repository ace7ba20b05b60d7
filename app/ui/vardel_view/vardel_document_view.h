// VardelDocumentView: a Vardel document drawn as a document — the head,
// then one section view per top-level entry in a centred column at most
// 980 pixels wide — with its contents beside it (a rail from 840 pixels of
// width) or above the sections (a collapsible card, narrower). References
// and the contents scroll to their targets; the contents follow the section
// being read.
//
// Section views are built as they come near the viewport (a large document
// opens at once); until then a section takes an estimated height. A jump
// builds its target first and keeps what is on screen in place when
// sections above it are built later.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/vardel_view/vardel_palette.h"
#include "vardel/anchors.h"
#include "vardel/document_shape.h"
#include "vardel/document_source.h"

class QScrollArea;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace veltrin::ui {

class ContentsCard;
class ContentsList;
class DocumentScope;
class SectionColumn;

class VardelDocumentView : public QWidget {
    Q_OBJECT
public:
    explicit VardelDocumentView(QWidget* parent = nullptr);
    ~VardelDocumentView() override;

    // Shows the document of `source` (which must hold one) as the file
    // `name`. Another source object starts afresh at the first section; the
    // same one again changes nothing.
    void setDocument(std::shared_ptr<const vardel::DocumentSource> source, const QString& name);
    const vardel::DocumentSource* source() const { return source_.get(); }

    // Scrolls the element drawn for the declared `path` into view, 8% down
    // from the top, over 250 ms; nothing for a path no element stands for.
    void goTo(const std::u16string& path);
    // The element of the declared `path`, building its section if needed;
    // null when there is none.
    QWidget* elementFor(const std::u16string& path);

    // The index of the section being read.
    int currentSection() const { return current_; }
    const vardel::DocumentShape* shape() const { return shape_ ? &*shape_ : nullptr; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* contentsRail() const { return rail_; }
    ContentsList* railList() const { return railList_; }
    ContentsCard* contentsCard() const { return card_; }
    // Whether a jump is still scrolling.
    bool isJumping() const;

signals:
    void currentSectionChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildAll();
    void build(std::size_t index);
    void buildNearViewport();
    void flushLayout();
    void updateLayoutMode();
    void trackCurrentSection();
    int sectionTop(std::size_t index) const;

    std::shared_ptr<const vardel::DocumentSource> source_;
    QString name_;
    std::optional<vardel::DocumentShape> shape_;
    std::optional<vardel::Anchors> anchors_;
    VardelPalette palette_;
    std::unique_ptr<DocumentScope> scope_;
    int current_ = 0;

    QWidget* rail_;
    ContentsList* railList_;
    QWidget* railDivider_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* column_;
    QWidget* head_ = nullptr;
    ContentsCard* card_;
    SectionColumn* sections_;
    QVariantAnimation* jump_;
    QTimer* buildTimer_;
};

}  // namespace veltrin::ui
