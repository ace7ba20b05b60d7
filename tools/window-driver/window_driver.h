// Drives the real window from outside, for the screenshot tool and the
// window benchmark: waiting on the event loop, finding controls by their
// text and pressing them, and drawing the window into an image.
#pragma once

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>

class QWidget;

namespace veltrin::tools {

// Runs the event loop until `condition` holds; false after `timeout`.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Runs the event loop for `duration` (lets animations and timers finish).
void runFor(std::chrono::milliseconds duration);

// Clicks the first visible button under `root` whose text (without "&") or
// tooltip is `text`; false when there is none.
bool clickButton(QWidget* root, const QString& text);
// Selects the first visible tab under `root` whose text starts with
// `prefix`; false when there is none.
bool chooseTab(QWidget* root, const QString& prefix);
// Types `text` into the first visible multi-line text field under `root`.
bool typeIntoTextField(QWidget* root, const QString& text);

// Lays out and paints the whole window now and returns the picture.
QImage drawWindow(QWidget* window);

}  // namespace veltrin::tools
