// Raised by the object store for an object that is not in the repository.
#pragma once

#include "git/base/errors.h"
#include "git/objects/object_id.h"

namespace veltrin {

class MissingObjectException : public GitError {
public:
    explicit MissingObjectException(const ObjectId& id)
        : GitError("object " + id.hex() + " is not in this repository"), id_(id) {}
    const ObjectId& id() const { return id_; }

private:
    ObjectId id_;
};

}  // namespace veltrin
