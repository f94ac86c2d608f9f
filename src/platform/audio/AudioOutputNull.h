#pragma once
// An output without a sound device: the mixer runs on as if a device took its frames in real time,
// so players advance and end as they would when heard.
// Thread: see AudioOutput; with Pacing::Thread frames are rendered on a thread of its own, with
// Pacing::Manual on whoever calls renderDue().

#include "platform/audio/AudioOutput.h"
#include "platform/core/Clock.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace zelvo {

class AudioOutputNull final : public AudioOutput {
public:
    enum class Pacing { Thread, Manual };

    explicit AudioOutputNull(const Clock& clock = HostClock::shared(), Pacing pacing = Pacing::Thread);
    ~AudioOutputNull() override;

    Feeding feeding() const override {
        return pacing_ == Pacing::Manual ? Feeding::OnRender : Feeding::Background;
    }
    void start(AudioRenderer& renderer) override;
    void stop() override;
    double deviceTime() const override;

    // Renders every frame the clock has reached since start (the thread does this every 10 ms).
    void renderDue();

private:
    const Clock& clock_;
    const Pacing pacing_;
    AudioRenderer* renderer_ = nullptr;
    double startSeconds_ = 0;
    std::atomic<std::int64_t> rendered_{0};
    std::atomic<bool> stopping_{false};
    std::vector<float> scratch_;
    std::thread thread_;
};

}  // namespace zelvo
