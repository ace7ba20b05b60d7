/*
 * Gives VAnnotated value semantics over its heap-held VValue: copies duplicate the held value
 * rather than share the pointer.
 */
#include "vardel/vardel_document.h"

namespace veltrin::vardel {

VAnnotated::VAnnotated(std::vector<Annotation> annotations, VValue value)
    : annotations(std::move(annotations)), value_(std::make_unique<VValue>(std::move(value))) {}

VAnnotated::VAnnotated(const VAnnotated& other)
    : annotations(other.annotations), value_(std::make_unique<VValue>(*other.value_)) {}

VAnnotated& VAnnotated::operator=(const VAnnotated& other) {
    if (this != &other) {
        annotations = other.annotations;
        value_ = std::make_unique<VValue>(*other.value_);
    }
    return *this;
}

// Defined here, where VValue is complete, as destroying the unique_ptr needs it.
VAnnotated::~VAnnotated() = default;

}  // namespace veltrin::vardel
