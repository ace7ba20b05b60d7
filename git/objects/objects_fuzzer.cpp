// libFuzzer target: framed objects ("<kind> <size>\0<content>") of any
// shape, as read from a loose object file. The only failure allowed is a
// FormatError; an object that parses writes content that parses again to
// the same object.
#include <cstddef>
#include <cstdint>

#include "git/base/errors.h"
#include "git/objects/git_object.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const veltrin::BytesView framed(reinterpret_cast<const char*>(data), size);
    try {
        const auto raw = veltrin::GitObject::split(framed);
        const auto object = veltrin::GitObject::parse(raw.kind, raw.content);
        const auto written = object->content();
        const auto again = veltrin::GitObject::parse(raw.kind, written);
        if (again->content() != written)
            __builtin_trap();
        if (const auto* commit = dynamic_cast<const veltrin::Commit*>(object.get())) {
            commit->summary();
            commit->toString();
        } else if (const auto* tag = dynamic_cast<const veltrin::Tag*>(object.get())) {
            tag->toString();
        } else if (const auto* tree = dynamic_cast<const veltrin::Tree*>(object.get())) {
            if (veltrin::Tree::parse(written).entries.size() != tree->entries.size())
                __builtin_trap();
        }
    } catch (const veltrin::FormatError&) {
    }
    return 0;
}
