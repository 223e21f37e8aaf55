// Long runs (the rebuild, the batch export and import) go to a thread of their own while the
// window's events are handled: the window repaints and shows the steps the run posts.
#pragma once

#include <functional>

class QObject;

namespace visagist {

// Runs work on a new thread and handles the window's events meanwhile; returns once work has
// finished and every call it posted with PostToWindow has run.
void RunOffWindowThread(const std::function<void()>& work);

// From the worker thread: call runs on the receiver's thread, in posting order.
void PostToWindow(QObject* receiver, std::function<void()> call);

} // namespace visagist
