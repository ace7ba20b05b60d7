// A PackWriter over an object store: the objects it is given are read from
// the store when written, and entries the store's packs hold are copied
// from there where they can be (PackWriter::reuseStored).
#pragma once

#include "git/pack/pack_writer.h"
#include "git/storage/object_store.h"

namespace veltrin {

// The store must outlive the writer. A missing object fails with
// MissingObjectException when it is written.
PackWriter packWriterFor(const ObjectStore& store);

}  // namespace veltrin
