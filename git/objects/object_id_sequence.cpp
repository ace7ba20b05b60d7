/*
 * Chains sequences lazily. The state lives behind a shared_ptr so the copyable producer function
 * can carry it, and each part's factory runs only when the part before it is used up.
 */
#include "git/objects/object_id_sequence.h"

#include <memory>

namespace veltrin {

ObjectIdSequence ObjectIdSequence::concat(std::vector<std::function<ObjectIdSequence()>> parts) {
    struct State {
        std::vector<std::function<ObjectIdSequence()>> parts;
        std::size_t index = 0;
        std::optional<ObjectIdSequence> current;
    };
    auto state = std::make_shared<State>();
    state->parts = std::move(parts);
    return ObjectIdSequence([state]() -> std::optional<ObjectId> {
        // Loops so that a part yielding nothing at once is skipped; an empty `parts` ends at the
        // first call.
        for (;;) {
            if (!state->current) {
                if (state->index == state->parts.size())
                    return std::nullopt;
                state->current = state->parts[state->index++]();
            }
            if (auto id = state->current->next())
                return id;
            state->current.reset();
        }
    });
}

}  // namespace veltrin
