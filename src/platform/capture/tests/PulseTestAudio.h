#pragma once
// Sound for the tests against the test sound server: a tone played into an output, and modules
// (private outputs and inputs) loaded for one test. Test-only.

#include <pulse/simple.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace zelvo::test {

// Plays a sine at half scale into an output until destroyed.
class TonePlayer {
public:
    static constexpr int kToneRate = 48000;

    TonePlayer(const char* sink, double frequency) {
        pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kToneRate, 2};
        int error = 0;
        simple_ = pa_simple_new(nullptr, "zelvo-test", PA_STREAM_PLAYBACK, sink, "tone", &spec, nullptr,
                                nullptr, &error);
        if (simple_ == nullptr) return;
        thread_ = std::thread([this, frequency] {
            std::vector<float> block(2 * 480);
            long n = 0;
            while (!stop_) {
                for (std::size_t i = 0; i < block.size(); i += 2, ++n) {
                    block[i] = block[i + 1] =
                        static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency * n / kToneRate));
                }
                int e = 0;
                if (pa_simple_write(simple_, block.data(), block.size() * sizeof(float), &e) < 0) break;
            }
        });
    }
    ~TonePlayer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (simple_ != nullptr) pa_simple_free(simple_);
    }
    bool isPlaying() const { return simple_ != nullptr; }

private:
    pa_simple* simple_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A module of the sound server (pactl load-module), unloaded when destroyed.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& arguments) {
        FILE* pipe = popen(("pactl load-module " + arguments).c_str(), "r");
        if (pipe == nullptr) return;
        char text[32] = {};
        if (std::fgets(text, sizeof text, pipe) != nullptr) index_ = text;
        pclose(pipe);
        while (!index_.empty() && (index_.back() == '\n' || index_.back() == ' ')) index_.pop_back();
    }
    ~LoadedModule() { unload(); }
    bool isLoaded() const { return !index_.empty(); }
    bool unload() {
        if (index_.empty()) return false;
        const bool done = std::system(("pactl unload-module " + index_).c_str()) == 0;
        index_.clear();
        return done;
    }

private:
    std::string index_;
};

}  // namespace zelvo::test
