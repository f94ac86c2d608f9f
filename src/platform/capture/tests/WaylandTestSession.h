#pragma once
// The headless Wayland session that scripts/test starts (scripts/test.d/wayland.sh): its variables,
// and our drawing client (tools/wayland-square) run in it. Where the harness found that a piece of
// the session cannot run on this machine, the tests skip with its reason.

#include "IntegrationEnvironment.h"
#include "platform/capture/ScreenCaptureWayland.h"
#include "platform/capture/ScreenCaptureX11.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#define ZELVO_REQUIRE_WAYLAND_SESSION()                                                             \
    do {                                                                                           \
        if (const char* why = std::getenv("ZELVO_TEST_WAYLAND_UNAVAILABLE"); why && *why)          \
            GTEST_SKIP() << "the headless Wayland session cannot run here: " << why;               \
        ZELVO_REQUIRE_ENV("ZELVO_TEST_WAYLAND_DBUS");                                              \
        ZELVO_REQUIRE_ENV("ZELVO_TEST_WAYLAND_DISPLAY");                                           \
        ZELVO_REQUIRE_ENV("ZELVO_TEST_WAYLAND_RUNTIME");                                           \
    } while (0)

namespace zelvo::test {

inline std::string waylandVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The Wayland backend on the session's portal. The test display stands in for XWayland's list of
// displays (1920 x 1080 at (0, 0), as the headless output). PipeWire is found in the session's
// runtime folder.
inline std::unique_ptr<ScreenCapture> makeTestWaylandCapture(UserDefaults* settings,
                                                             std::shared_ptr<ScreenCursorFeed> cursor) {
    setenv("PIPEWIRE_RUNTIME_DIR", waylandVariable("ZELVO_TEST_WAYLAND_RUNTIME").c_str(), 1);
    WaylandCaptureOptions options;
    options.portalBus = waylandVariable("ZELVO_TEST_WAYLAND_DBUS");
    options.cursor = std::move(cursor);
    options.settings = settings;
    options.displays = makeScreenCaptureX11();
    options.answerTimeout = std::chrono::seconds(20);
    return makeScreenCaptureWayland(std::move(options));
}

// Runs tools/wayland-square full screen in the session until destroyed.
class WaylandSquareClient {
public:
    // `pattern`: "square" or "boxes". Waits up to 10 s for its first frame; ready() tells.
    explicit WaylandSquareClient(const char* pattern = "square") {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test that crashed
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            setenv("WAYLAND_DISPLAY", waylandVariable("ZELVO_TEST_WAYLAND_DISPLAY").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", waylandVariable("ZELVO_TEST_WAYLAND_RUNTIME").c_str(), 1);
            execl(ZELVO_WAYLAND_SQUARE, ZELVO_WAYLAND_SQUARE, pattern, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        output_ = fdopen(out[0], "r");
        // Bounded: the read is given up when the client does not answer in time.
        std::thread reader([this] {
            char line[128] = {};
            if (output_ && std::fgets(line, sizeof line, output_) && std::strncmp(line, "ready ", 6) == 0)
                ready_ = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ready_ && std::chrono::steady_clock::now() < deadline && alive())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ready_) endClient();  // closes the pipe, so the reader returns
        reader.join();
    }
    ~WaylandSquareClient() { stop(); }
    WaylandSquareClient(const WaylandSquareClient&) = delete;
    WaylandSquareClient& operator=(const WaylandSquareClient&) = delete;

    bool ready() const { return ready_; }

private:
    bool alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    void endClient() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    void stop() {
        endClient();
        if (output_) {
            std::fclose(output_);
            output_ = nullptr;
        }
    }

    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
    std::atomic<bool> ready_{false};
};

}  // namespace zelvo::test
