// DocumentPane: the "Document" view of a Vardel file — the document view
// when the file reads as a document, else "Not a document yet" with where
// and why reading stopped.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "vardel/document_source.h"

class QLabel;
class QStackedWidget;

namespace veltrin::ui {

class VardelDocumentView;

class DocumentPane : public QWidget {
    Q_OBJECT
public:
    explicit DocumentPane(QWidget* parent = nullptr);

    // `source` may be null (nothing read yet); `name` is the file name.
    void setSource(std::shared_ptr<const vardel::DocumentSource> source, const QString& name);

    VardelDocumentView* documentView() const { return view_; }
    // Whether the explanation is shown instead of a document.
    bool showsExplanation() const;

private:
    QStackedWidget* stack_;
    QWidget* explanation_;
    QLabel* says_;
    VardelDocumentView* view_;
};

}  // namespace veltrin::ui
