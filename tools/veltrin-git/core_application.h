// The QCoreApplication a command needs for sockets, processes and
// coroutines: created on first use when none exists (tests may have made
// one already) and kept for the rest of the process.
#pragma once

namespace veltrin::tool {

void ensureCoreApplication();

}  // namespace veltrin::tool
