// ObjectIdSequence: a lazily produced run of object ids.
//
// Each `next()` does only the work needed for one more id (a directory is
// listed when the walk reaches it), so callers that stop early pay for what
// they consumed. A sequence refers to the store that made it and must not
// outlive it. Usable in range-for.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "git/objects/object_id.h"

namespace veltrin {

class ObjectIdSequence {
public:
    using Producer = std::function<std::optional<ObjectId>()>;

    ObjectIdSequence() = default;
    explicit ObjectIdSequence(Producer producer) : producer_(std::move(producer)) {}

    // The next id, or nothing once the sequence is used up (and after).
    std::optional<ObjectId> next() {
        if (!producer_)
            return std::nullopt;
        auto id = producer_();
        if (!id)
            producer_ = nullptr;
        return id;
    }

    // The ids of `parts` one sequence after the other; each part is made
    // only when the previous one is used up.
    static ObjectIdSequence concat(std::vector<std::function<ObjectIdSequence()>> parts);

    // Every remaining id, in order.
    std::vector<ObjectId> collect() {
        std::vector<ObjectId> out;
        while (auto id = next())
            out.push_back(*id);
        return out;
    }

    class iterator {
    public:
        using value_type = ObjectId;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(ObjectIdSequence* sequence) : sequence_(sequence) { ++*this; }
        const ObjectId& operator*() const { return *current_; }
        iterator& operator++() {
            current_ = sequence_->next();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !current_; }

    private:
        ObjectIdSequence* sequence_ = nullptr;
        std::optional<ObjectId> current_;
    };
    iterator begin() { return iterator(this); }
    std::default_sentinel_t end() { return {}; }

private:
    Producer producer_;
};

}  // namespace veltrin
