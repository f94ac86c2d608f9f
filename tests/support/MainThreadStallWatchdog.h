#pragma once
// Fails a test whose main thread stops answering its event loop for longer than a threshold while
// a flow runs. A watcher thread posts a ping to the main thread every few milliseconds; a ping that
// waits longer than half the threshold makes the watcher stop the main thread for an instant (a
// signal) and read its stack, again each half threshold after, and the last stack read names the
// function that held the loop. When the ping is answered the
// stall counts only for the time the main thread ran or slept: time it spent runnable on a busy
// machine's run queue (the kernel's schedstat) is not the code's fault, so a loaded CI machine does
// not make the check flake. Set ZELVO_STALL_WATCHDOG=0 to turn it off.
// Thread: made, armed and read on the main thread (the one with the QCoreApplication).

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zelvo::test {

struct MainThreadStall {
    std::chrono::milliseconds duration{0};  // wall time less the time spent waiting for a processor
    std::vector<std::string> stack;         // innermost first, demangled
};

class MainThreadStallWatchdog {
public:
    explicit MainThreadStallWatchdog(std::chrono::milliseconds threshold = std::chrono::milliseconds(50));
    ~MainThreadStallWatchdog();
    MainThreadStallWatchdog(const MainThreadStallWatchdog&) = delete;
    MainThreadStallWatchdog& operator=(const MainThreadStallWatchdog&) = delete;

    // Stalls are counted between arm() and disarm(): while the flow under test owns the main thread.
    void arm();
    // Waits for a ping in flight to be answered, so a stall that is still under way is counted.
    void disarm();
    // The stalls seen so far, in order.
    std::vector<MainThreadStall> stalls() const;
    // The stalls as a failure text: duration and stack of each.
    static std::string describe(const std::vector<MainThreadStall>& stalls);
    static bool enabled();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// Arms a watchdog for the scope and adds a test failure naming each stalled stack when it ends.
class ScopedStallCheck {
public:
    explicit ScopedStallCheck(std::chrono::milliseconds threshold = std::chrono::milliseconds(50));
    ~ScopedStallCheck();
    ScopedStallCheck(const ScopedStallCheck&) = delete;
    ScopedStallCheck& operator=(const ScopedStallCheck&) = delete;

private:
    MainThreadStallWatchdog watchdog_;
};

}  // namespace zelvo::test
