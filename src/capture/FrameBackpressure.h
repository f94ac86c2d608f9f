#pragma once
// Bounds how many video frames one consumer (an encoder, a render stage) may have queued. A frame
// beyond the limit is refused at once on the producing thread, counted, and now and then logged;
// nobody ever waits on the gate. Every admitted frame is given back exactly once by the consumer.
// Thread: acquire() on the producer's thread, release() on the consumer's queue.

#include <cstdint>
#include <mutex>
#include <string>

namespace zelvo {

class FrameBackpressure {
public:
    FrameBackpressure(std::int64_t maxInFlight, std::string label);
    FrameBackpressure(const FrameBackpressure&) = delete;
    FrameBackpressure& operator=(const FrameBackpressure&) = delete;

    // True: admitted, release() follows once its work is done. False: drop the frame.
    bool acquire();
    void release();

    std::int64_t inFlight() const;
    // Frames refused since creation.
    std::int64_t dropped() const;
    std::int64_t maxInFlight() const { return maxInFlight_; }
    const std::string& label() const { return label_; }

private:
    mutable std::mutex lock_;
    std::int64_t inFlight_ = 0;
    std::int64_t dropped_ = 0;
    const std::int64_t maxInFlight_;
    const std::string label_;
};

}  // namespace zelvo
