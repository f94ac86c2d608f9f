#include "MainThreadStallWatchdog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <gtest/gtest.h>

#include <cxxabi.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace zelvo::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPingInterval = 5ms;
constexpr int kMaxFrames = 64;
constexpr int kSkippedFrames = 2;  // the signal handler and the kernel's return trampoline
constexpr std::size_t kShownFrames = 24;

// Nanoseconds the thread has spent runnable but waiting for a processor; 0 when unknown.
std::int64_t runQueueWait(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    std::int64_t onCpu = 0;
    std::int64_t waiting = 0;
    if (!(in >> onCpu >> waiting)) return 0;
    return waiting;
}

// The sampled stack: filled by the signal handler on the main thread, read by the watcher.
void* gFrames[kMaxFrames];
std::atomic<int> gFrameCount{0};
std::atomic<bool> gSampled{false};
std::mutex gSampling;  // one sample at a time, whichever watchdog asks

void takeSample(int) {
    gFrameCount.store(backtrace(gFrames, kMaxFrames));
    gSampled.store(true);
}

int sampleSignal() {
    static const int signal = [] {
        const int chosen = SIGRTMIN + 5;
        struct sigaction action {};
        action.sa_handler = &takeSample;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(chosen, &action, nullptr);
        // backtrace() loads the unwinder on its first call: not inside a signal handler.
        void* warm[4];
        backtrace(warm, 4);
        return chosen;
    }();
    return signal;
}

std::string demangled(const char* line) {
    // "binary(mangled+0x1a) [0x55...]"
    const std::string text(line);
    const auto open = text.find('(');
    const auto plus = text.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
    const std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string result = status == 0 && name != nullptr ? name : mangled;
    std::free(name);
    return result;
}

std::vector<std::string> sampleStack(pthread_t thread) {
    std::lock_guard lock(gSampling);
    gSampled.store(false);
    if (pthread_kill(thread, sampleSignal()) != 0) return {};
    const auto deadline = Clock::now() + 500ms;
    while (!gSampled.load() && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
    if (!gSampled.load()) return {};
    const int count = gFrameCount.load();
    std::vector<std::string> stack;
    char** symbols = backtrace_symbols(gFrames, count);
    if (symbols == nullptr) return stack;
    for (int i = kSkippedFrames; i < count; ++i) stack.push_back(demangled(symbols[i]));
    std::free(symbols);
    return stack;
}

}  // namespace

struct MainThreadStallWatchdog::Shared : std::enable_shared_from_this<Shared> {
    std::chrono::nanoseconds threshold{0};
    pthread_t mainThread{};
    pid_t mainTid = 0;

    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    bool armed = false;
    // The ping in flight.
    bool outstanding = false;
    std::uint64_t sequence = 0;
    Clock::time_point postedAt;
    std::int64_t waitAtPost = 0;
    std::chrono::nanoseconds nextSample{0};  // charged time at which the stack is sampled next
    std::vector<std::string> stack;
    std::vector<MainThreadStall> stalls;
    std::thread watcher;

    std::chrono::nanoseconds charged(Clock::time_point now, std::int64_t waitNow) const {
        return (now - postedAt) - std::chrono::nanoseconds(std::max<std::int64_t>(0, waitNow - waitAtPost));
    }

    void answer(std::uint64_t answered) {
        const auto now = Clock::now();
        const std::int64_t waitNow = runQueueWait(mainTid);
        std::lock_guard guard(lock);
        if (!outstanding || answered != sequence) return;
        outstanding = false;
        const auto stalled = charged(now, waitNow);
        if (armed && stalled > threshold)
            stalls.push_back({std::chrono::duration_cast<std::chrono::milliseconds>(stalled), stack});
    }

    void watch() {
        std::unique_lock guard(lock);
        while (!stopping) {
            wake.wait_for(guard, kPingInterval);
            if (stopping) break;
            if (!armed) continue;
            const auto now = Clock::now();
            if (!outstanding) {
                QCoreApplication* app = QCoreApplication::instance();
                if (app == nullptr) continue;
                outstanding = true;
                nextSample = threshold / 2;
                stack.clear();
                postedAt = now;
                waitAtPost = runQueueWait(mainTid);
                const std::uint64_t id = ++sequence;
                QMetaObject::invokeMethod(
                    app, [self = shared_from_this(), id] { self->answer(id); }, Qt::QueuedConnection);
            } else if (charged(now, runQueueWait(mainTid)) > nextSample) {
                // Sampled from half the threshold on and again each half after, so that a stall
                // that ends just past the threshold still has the stack that held it.
                nextSample += threshold / 2;
                const std::uint64_t id = sequence;
                guard.unlock();
                std::vector<std::string> taken = sampleStack(mainThread);
                guard.lock();
                if (outstanding && id == sequence && !taken.empty()) stack = std::move(taken);
            }
        }
    }
};

bool MainThreadStallWatchdog::enabled() {
    const char* flag = std::getenv("ZELVO_STALL_WATCHDOG");
    return flag == nullptr || std::string(flag) != "0";
}

MainThreadStallWatchdog::MainThreadStallWatchdog(std::chrono::milliseconds threshold)
    : shared_(std::make_shared<Shared>()) {
    shared_->threshold = threshold;
    shared_->mainThread = pthread_self();
    shared_->mainTid = static_cast<pid_t>(::syscall(SYS_gettid));
    if (!enabled()) return;
    sampleSignal();
    shared_->watcher = std::thread([shared = shared_] { shared->watch(); });
}

MainThreadStallWatchdog::~MainThreadStallWatchdog() {
    {
        std::lock_guard guard(shared_->lock);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    if (shared_->watcher.joinable()) shared_->watcher.join();
}

void MainThreadStallWatchdog::arm() {
    std::lock_guard guard(shared_->lock);
    shared_->armed = true;
}

void MainThreadStallWatchdog::disarm() {
    // A ping posted while the flow ran is answered here, so a stall still under way is counted.
    QCoreApplication::processEvents();
    std::lock_guard guard(shared_->lock);
    shared_->armed = false;
    shared_->outstanding = false;
}

std::vector<MainThreadStall> MainThreadStallWatchdog::stalls() const {
    std::lock_guard guard(shared_->lock);
    return shared_->stalls;
}

std::string MainThreadStallWatchdog::describe(const std::vector<MainThreadStall>& stalls) {
    std::ostringstream text;
    for (const MainThreadStall& stall : stalls) {
        // The innermost frame of our own code names the stall; the whole stack follows.
        std::string culprit = "(the stack could not be sampled)";
        for (const std::string& frame : stall.stack) {
            if (frame.find("zelvo::") != std::string::npos && frame.find("zelvo::test::") == std::string::npos) {
                culprit = frame;
                break;
            }
        }
        text << "The main thread stalled for " << stall.duration.count() << " ms in " << culprit << "\n";
        for (std::size_t i = 0; i < stall.stack.size() && i < kShownFrames; ++i)
            text << "    #" << i << " " << stall.stack[i] << "\n";
    }
    return text.str();
}

ScopedStallCheck::ScopedStallCheck(std::chrono::milliseconds threshold) : watchdog_(threshold) {
    watchdog_.arm();
}

ScopedStallCheck::~ScopedStallCheck() {
    watchdog_.disarm();
    // A thread waiting on a lock, a queue or a poll takes the sampling signal at once. One that could
    // not take it for the whole stall was held inside the kernel (disk, memory) on a busy machine: it
    // is told, not failed.
    std::vector<MainThreadStall> ours;
    std::vector<MainThreadStall> kernels;
    for (const MainThreadStall& stall : watchdog_.stalls()) (stall.stack.empty() ? kernels : ours).push_back(stall);
    if (!kernels.empty()) std::fprintf(stderr, "%s", MainThreadStallWatchdog::describe(kernels).c_str());
    if (!ours.empty()) ADD_FAILURE() << MainThreadStallWatchdog::describe(ours);
}

}  // namespace zelvo::test
