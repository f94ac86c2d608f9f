#pragma once
// What the recording benchmarks share: the animated 1920x1080 display they grab, starting and
// reaping the recorders with their processor time, and reading the figures back. Bench-only.

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace zelvo::bench {

namespace fs = std::filesystem;

inline constexpr int kWidth = 1920;
inline constexpr int kHeight = 1080;
inline constexpr int kFps = 60;

// ---- the animation: a full-screen window repainted 60 times a second, colours and boxes moving.
inline int animate(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0;; ++frame) {
        const std::uint32_t background = static_cast<std::uint32_t>(0x202020 + (frame % 120) * 0x010101);
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &background);
        const xcb_rectangle_t all{0, 0, kWidth, kHeight};
        xcb_poly_fill_rectangle(c, window, gc, 1, &all);
        for (int i = 0; i < 24; ++i) {
            const std::uint32_t colour =
                static_cast<std::uint32_t>((i * 0x3F1F7F + frame * 0x010203) & 0xFFFFFF);
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
            const double t = frame / 60.0 + i;
            const xcb_rectangle_t box{static_cast<std::int16_t>(860 + 800 * std::sin(t * 0.9 + i)),
                                      static_cast<std::int16_t>(480 + 420 * std::cos(t * 1.3 + i * 0.5)), 200,
                                      140};
            xcb_poly_fill_rectangle(c, window, gc, 1, &box);
        }
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // keep in step with the server
        next += std::chrono::microseconds(1'000'000 / kFps);
        std::this_thread::sleep_until(next);
        if (xcb_connection_has_error(c)) return 0;
    }
}

inline pid_t spawn(const std::vector<std::string>& args, const std::string& errorFile = "/dev/null") {
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open("/dev/null", O_WRONLY);
        const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for the child; its CPU time (user + system, all its threads) in seconds.
inline double reap(pid_t pid) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

inline std::string readAll(const fs::path& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The frames of the movie's first video stream, as ffprobe decodes them; -1 when it cannot tell.
inline long framesIn(const fs::path& movie) {
    const std::string command =
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=nb_read_frames -of csv=p=0 '" +
        movie.string() + "'";
    long count = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%ld", &count) != 1) count = -1;
        pclose(pipe);
    }
    return count;
}

// A count of frames the recorder gave for its movie, named for the MISMATCH line.
struct FrameClaim {
    const char* what;
    long frames;
};

// Prints a MISMATCH line for each claim the movie's own count differs from; how many did.
inline int checkFrames(const char* who, int round, long inMovie, std::initializer_list<FrameClaim> claims) {
    int mismatches = 0;
    for (const FrameClaim& claim : claims) {
        if (claim.frames == inMovie) continue;
        std::printf("MISMATCH %s round %d: the movie holds %ld frames, %s %ld\n", who, round, inMovie,
                    claim.what, claim.frames);
        ++mismatches;
    }
    return mismatches;
}

inline long lastNumberAfter(const std::string& text, const std::string& key) {
    const auto at = text.rfind(key);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + key.size());
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

// A private Xvfb of 1920 x 1080 with the animation running on it; stopped when destroyed.
class AnimatedDisplay {
public:
    // `self` is the benchmark's own program, started with "--animate DISPLAY".
    explicit AnimatedDisplay(const std::string& self) {
        int number = 97;
        while (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
        name_ = ":" + std::to_string(number);
        xvfb_ = spawn({"Xvfb", name_, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"});
        for (int i = 0; i < 100 && !probe_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            xcb_connection_t* c = xcb_connect(name_.c_str(), nullptr);
            if (!xcb_connection_has_error(c))
                probe_ = c;
            else
                xcb_disconnect(c);
        }
        if (!probe_) return;
        animator_ = spawn({self, "--animate", name_});
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    ~AnimatedDisplay() {
        if (animator_ > 0) {
            kill(animator_, SIGTERM);
            reap(animator_);
        }
        if (probe_) xcb_disconnect(probe_);
        kill(xvfb_, SIGTERM);
        reap(xvfb_);
    }
    AnimatedDisplay(const AnimatedDisplay&) = delete;
    AnimatedDisplay& operator=(const AnimatedDisplay&) = delete;

    bool isRunning() const { return probe_ != nullptr; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    pid_t xvfb_ = -1;
    pid_t animator_ = -1;
    xcb_connection_t* probe_ = nullptr;
};

// The load average of the last minute, five and fifteen, for the figures' line.
inline std::string loadText() {
    double load[3] = {};
    if (getloadavg(load, 3) != 3) return {};
    char text[64];
    std::snprintf(text, sizeof text, " (load average %.1f %.1f %.1f)", load[0], load[1], load[2]);
    return text;
}

}  // namespace zelvo::bench
