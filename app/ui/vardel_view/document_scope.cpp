/*
 * Maps document paths to their widgets. Only non-empty paths already in anchors_ are recorded; a
 * path never marked looks up as null.
 */
#include "app/ui/vardel_view/document_scope.h"

namespace veltrin::ui {

void DocumentScope::mark(const std::u16string& path, QWidget* element) {
    if (!path.empty() && anchors_.contains(path))
        elements_[path] = element;
}

QWidget* DocumentScope::elementFor(const std::u16string& path) const {
    const auto found = elements_.find(path);
    return found == elements_.end() ? nullptr : found->second.data();
}

}  // namespace veltrin::ui
