#pragma once
// Changes the speed of interleaved stereo float sound at kOutputRate while keeping its pitch
// (FFmpeg's atempo, chained for rates beyond one stage's 0.5 ... 2). Owned by one thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

namespace zelvo {

class TempoStage {
public:
    // Throws zelvo::Error when the filter cannot be built.
    explicit TempoStage(double rate);
    ~TempoStage();
    TempoStage(const TempoStage&) = delete;
    TempoStage& operator=(const TempoStage&) = delete;

    void push(const float* interleaved, std::int64_t frames);
    // No more input: what the filter still holds comes out at the next pull.
    void finish();
    // Appends whatever is ready.
    void pull(std::vector<float>& interleaved);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo
