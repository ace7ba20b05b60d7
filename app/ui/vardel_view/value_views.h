// The views of values in the document viewer, one per treatment, and the
// pieces they share. Each builds a new widget for the caller to own; views
// of map entries mark themselves as jump targets under their paths.
#pragma once

#include <QWidget>

#include <span>
#include <string>

#include "vardel/note.h"
#include "vardel/vardel_document.h"

namespace veltrin::ui {

class DocumentScope;

// The view chosen by the value's treatment; `path` is the value's own path
// (the entry's, for a map entry's value).
QWidget* valueView(const vardel::VValue& value, const std::u16string& path, DocumentScope& scope);

// A reference link, its annotations, or the label of any other scalar in
// its colour (monospace for timestamps, hashes and bytes).
QWidget* scalarText(const vardel::VValue& value, DocumentScope& scope);
// "-> @name": a link to the resolved path, or muted with the tooltip "not
// declared in this document".
QWidget* referenceLink(const std::u16string& name, DocumentScope& scope);
// The text as one trimmed paragraph, code in monospace.
QWidget* proseView(const std::u16string& text, DocumentScope& scope);
// One outlined chip per item, wrapping; "empty" in italics without items.
QWidget* chipsView(std::span<const vardel::VValue> items, DocumentScope& scope);
// A note's summary, expanding to its paragraphs; null for an empty or
// banner-only note.
QWidget* noteView(const vardel::Note& note, DocumentScope& scope);

QWidget* fieldsView(std::span<const vardel::MapEntry> entries, const std::u16string& path,
                    DocumentScope& scope);
QWidget* entriesView(const vardel::VMap& map, const std::u16string& path, DocumentScope& scope);
QWidget* outlineView(const vardel::VMap& map, const std::u16string& path, DocumentScope& scope);
QWidget* glossaryView(const vardel::VMap& map, const std::u16string& path, DocumentScope& scope);
QWidget* settingsView(const vardel::VMap& map, const std::u16string& path, DocumentScope& scope);
QWidget* breakdownView(const vardel::VMap& map, const std::u16string& path, DocumentScope& scope);
QWidget* tableView(const vardel::VSeq& seq, const std::u16string& path, DocumentScope& scope);
QWidget* numberedList(const vardel::VSeq& seq, const std::u16string& path, DocumentScope& scope);

// A map entry's child path: `parent` + "." + `key` (`key` alone under "").
std::u16string childPath(const std::u16string& parent, std::u16string_view key);

}  // namespace veltrin::ui
