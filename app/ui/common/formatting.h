// Texts shared by the detail views: how long ago something happened and how
// big a file is.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

namespace veltrin::ui {

// "3d ago", "5h ago", "12m ago", "just now" up to 60 days back; the local
// date "2023-04-07" beyond. A time later than `now` is "just now".
QString _when(std::chrono::system_clock::time_point time,
              std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// "512 B", "12.5 kB", "3.0 MB".
QString _size(std::int64_t bytes);

}  // namespace veltrin::ui
