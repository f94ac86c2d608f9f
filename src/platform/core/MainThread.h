#pragma once
// Hands work to the Qt main thread. Every post is guarded: it is dropped, unrun, when its receiver
// is gone by the time the main thread gets to it. Posting never blocks and works from any thread.

#include <functional>
#include <memory>

class QObject;

namespace zelvo {

// True on the thread of the QCoreApplication; false when there is none.
bool isMainThread();

// Runs `task` on the main thread unless `context` has been destroyed first. `context` must live on
// the main thread. Returns false (and drops the task) when there is no application or no context.
bool postToMainThread(const QObject* context, std::function<void()> task);

// Runs `task` on the main thread unless every owner of `token` has let it go first; the token is
// held for the duration of the call.
bool postToMainThread(std::weak_ptr<const void> token, std::function<void()> task);

}  // namespace zelvo
