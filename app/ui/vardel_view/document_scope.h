// DocumentScope: what every view inside one document view shares — the
// document's anchors, the palette, the elements drawn for declared paths
// (the jump targets), and the jump itself.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/ui/vardel_view/vardel_palette.h"
#include "vardel/anchors.h"

namespace veltrin::ui {

class DocumentScope {
public:
    using GoTo = std::function<void(const std::u16string& path)>;
    DocumentScope(const vardel::Anchors& anchors, const VardelPalette& palette, GoTo goTo)
        : anchors_(anchors), palette_(palette), goTo_(std::move(goTo)) {}

    const vardel::Anchors& anchors() const { return anchors_; }
    const VardelPalette& palette() const { return palette_; }

    // Makes `element` the jump target of `path` when the anchors declare
    // the path; other elements are no targets.
    void mark(const std::u16string& path, QWidget* element);
    // The element drawn for `path`, or null while none is.
    QWidget* elementFor(const std::u16string& path) const;
    // Scrolls the element of `path` into view (nothing when none is drawn).
    void goTo(const std::u16string& path) const { goTo_(path); }

private:
    const vardel::Anchors& anchors_;
    const VardelPalette& palette_;
    GoTo goTo_;
    std::unordered_map<std::u16string, QPointer<QWidget>> elements_;
};

}  // namespace veltrin::ui
