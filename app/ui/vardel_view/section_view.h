// The document's head (file name, title, annotations, header line and the
// preamble) and the view of one section (its key as a title, annotations,
// note, and the value view).
#pragma once

#include <QString>
#include <QWidget>

#include "vardel/document_shape.h"

namespace veltrin::ui {

class DocumentScope;

QWidget* documentHead(const QString& name, const vardel::DocumentShape& shape,
                      DocumentScope& scope);
QWidget* sectionView(const vardel::MapEntry& section, DocumentScope& scope);

// A guess of the section view's height before it is built, from the number
// of values it holds.
int estimatedSectionHeight(const vardel::MapEntry& section);

}  // namespace veltrin::ui
