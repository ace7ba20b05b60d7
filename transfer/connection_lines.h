// Reading whole answers from a PacketConnection: the lines up to the next
// special line, and the server's first answer (its advertisement); and
// closing it after a task in every outcome.
#pragma once

#include <exception>
#include <optional>
#include <vector>

#include "transfer/packet_connection.h"

namespace veltrin {

// The data lines up to the next special line; `answered` tells whether
// such a line came (an empty answer) or the input simply ended.
QCoro::Task<std::vector<PktLine>> readUntilSpecial(PacketConnection& connection,
                                                   bool* answered = nullptr);

// The lines encoded again, followed by a flush.
Bytes encodeWithFlush(const std::vector<PktLine>& lines);

// The server's first answer, encoded with its flush. A bare flush is an
// empty repository's advertisement; no answer at all is StateError "the
// server said nothing. " followed by the channel's diagnostics or "It may
// not have a repository at that path.".
QCoro::Task<Bytes> readFirstAnswer(PacketConnection& connection);

// Runs `task` over `connection` and closes the connection in every
// outcome; the task's failure passes on after closing.
template <class T>
QCoro::Task<T> closingAfter(PacketConnection& connection, QCoro::Task<T> task) {
    std::exception_ptr failure;
    std::optional<T> result;
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await connection.close();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*result);
}

}  // namespace veltrin
