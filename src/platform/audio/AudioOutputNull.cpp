#include "platform/audio/AudioOutputNull.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zelvo {

namespace {
constexpr std::int64_t kChunkFrames = 480;
constexpr auto kInterval = std::chrono::milliseconds(10);
}  // namespace

AudioOutputNull::AudioOutputNull(const Clock& clock, Pacing pacing)
    : clock_(clock), pacing_(pacing), scratch_(kChunkFrames * kOutputChannels) {}

AudioOutputNull::~AudioOutputNull() { stop(); }

void AudioOutputNull::start(AudioRenderer& renderer) {
    renderer_ = &renderer;
    startSeconds_ = clock_.nowSeconds();
    stopping_ = false;
    if (pacing_ == Pacing::Thread) {
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "Audio null out");
            while (!stopping_.load()) {
                renderDue();
                std::this_thread::sleep_for(kInterval);
            }
        });
    }
}

void AudioOutputNull::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    renderer_ = nullptr;
}

double AudioOutputNull::deviceTime() const {
    return static_cast<double>(rendered_.load(std::memory_order_acquire)) / kOutputRate;
}

void AudioOutputNull::renderDue() {
    if (renderer_ == nullptr) return;
    const auto due =
        static_cast<std::int64_t>(std::floor((clock_.nowSeconds() - startSeconds_) * kOutputRate));
    std::int64_t rendered = rendered_.load(std::memory_order_relaxed);
    while (rendered < due) {
        const std::int64_t frames = std::min(kChunkFrames, due - rendered);
        if (pacing_ == Pacing::Manual) renderer_->feed();
        renderer_->render(scratch_.data(), frames);
        rendered += frames;
        rendered_.store(rendered, std::memory_order_release);
    }
}

}  // namespace zelvo
