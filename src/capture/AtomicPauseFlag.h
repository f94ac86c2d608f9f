#pragma once
// The one pause state every capture source of a recording consults: while a pause is open buffers
// are dropped; afterwards their times are moved back by the total length of the closed pauses, so
// each file runs on without a gap. Times are host-clock times, the clock the buffers are stamped on.
// Thread: any thread; the main thread opens, closes and resets pauses, capture threads read.

#include "platform/core/MediaTime.h"

#include <mutex>

namespace zelvo {

class AtomicPauseFlag {
public:
    bool isPaused() const;
    // The sum of the closed pauses of this recording; zero before the first resume.
    MediaTime totalPauseOffset() const;

    void markPaused(const MediaTime& hostTime);
    // Closes the open pause; a pause of zero or negative length adds nothing.
    void markResume(const MediaTime& hostTime);
    void reset();

    // `time` moved back by the offset in force now; unchanged while the offset is zero.
    MediaTime adjustedTime(const MediaTime& time) const;

    // The buffer itself until the first pause has closed; afterwards a copy sharing its data, with
    // the presentation time moved back by the offset. Nothing is clamped: a buffer older than the
    // offset comes out before zero. `Buffer` is a captured buffer value whose copies share the
    // media data, with a `presentationTime` (ScreenFrame, CameraFrame, AudioBuffer).
    template <typename Buffer>
    Buffer adjustedBuffer(const Buffer& buffer) const {
        Buffer adjusted = buffer;
        adjusted.presentationTime = adjustedTime(buffer.presentationTime);
        return adjusted;
    }

private:
    mutable std::mutex lock_;
    bool paused_ = false;
    MediaTime pauseStartTime_;
    MediaTime totalPauseOffset_ = MediaTime::zero();
};

}  // namespace zelvo
