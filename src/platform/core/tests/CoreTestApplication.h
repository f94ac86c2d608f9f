#pragma once
// The QCoreApplication of this test program (made before the first test) and a bounded wait that
// keeps the main thread's event loop turning while work on other threads finishes.

#include <functional>

namespace zelvo::testing {

// Processes main-thread events until `done` is true or a generous bound passes; returns `done()`.
bool processEventsUntil(const std::function<bool()>& done);

}  // namespace zelvo::testing
