// VardelPalette: the colours that tell the kind of a value in the document
// viewer, taken from the syntax colours so that a document matches its
// highlighted source.
#pragma once

#include <QColor>

#include "vardel/vardel_document.h"

class QWidget;

namespace veltrin::ui {

struct VardelPalette {
    QColor name;
    QColor keyword;
    QColor meta;
    QColor string;
    QColor number;
    QColor muted;
    QColor text;           // prose
    QColor link;           // the theme's primary colour, for reference links
    QColor outline;        // chips, rules and table lines
    QColor headerSurface;  // a table's header row
    QColor cardSurface;    // the cards of an entries view

    bool operator==(const VardelPalette&) const = default;
};

// The palette of the theme `context` is drawn in.
VardelPalette documentPalette(const QWidget* context);

// The colour of a scalar by its kind: timestamps and numbers `number`;
// extensions, hashes, references, identifiers and bytes `meta`; symbols,
// booleans and null `keyword`; the rest `string`.
QColor scalarColor(const vardel::VValue& value, const VardelPalette& palette);

}  // namespace veltrin::ui
