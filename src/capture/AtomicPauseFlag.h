#pragma once
// The one time line every capture source of a recording consults: the take's start, its pauses
// and its stop, in host-clock times (the clock the buffers are stamped on). Media stamped before
// the start, inside a pause or from the stop on is not the take's; the rest is moved back by the
// pauses before it, so each file runs on without a gap. Sources judge by the stamp, not by when a
// buffer arrives: a sound server may hand over seconds of sound at once, stamped ahead of the clock.
// Thread: any thread; the main thread marks and resets, capture threads read.

#include "platform/core/MediaTime.h"

#include <mutex>
#include <optional>
#include <vector>

namespace zelvo {

class AtomicPauseFlag {
public:
    bool isPaused() const;
    // The sum of the closed pauses of this recording; zero before the first resume.
    MediaTime totalPauseOffset() const;

    void markPaused(const MediaTime& hostTime);
    // Closes the open pause; a pause of zero or negative length adds nothing.
    void markResume(const MediaTime& hostTime);
    // Back to a time line without marks, on which every stamp counts.
    void reset();
    // A take is being set up: nothing counts until its start is marked.
    void awaitStart();
    // The take's time zero; the marks of an earlier take go.
    void markStarted(const MediaTime& hostTime);
    void markStopped(const MediaTime& hostTime);

    std::optional<MediaTime> startTime() const;
    // The stop moved back by the pauses before it: where every file of the take ends.
    std::optional<MediaTime> adjustedStopTime() const;

    // `time` moved back by the offset in force now; unchanged while the offset is zero.
    MediaTime adjustedTime(const MediaTime& time) const;

    // A stretch [from, to) of source time the take keeps, starting at `adjustedFrom` in the files.
    struct Span {
        MediaTime from;
        MediaTime to;
        MediaTime adjustedFrom;
    };
    // The parts of [from, to) the take keeps, in order, as the marks stand now.
    std::vector<Span> keptSpans(const MediaTime& from, const MediaTime& to) const;
    // Where a picture stamped `time` goes in the files; none when the take does not keep it.
    std::optional<MediaTime> keptTime(const MediaTime& time) const;
    // The stamp lies before the take's start (or the take has not started yet).
    bool precedesStart(const MediaTime& time) const;
    // No later mark can change what the take keeps of times before `time`: the take has stopped or
    // the clock (`now`) has passed it.
    bool isSettled(const MediaTime& time, const MediaTime& now) const;

    // A copy of the picture at its place in the files, sharing its data; none when the take does
    // not keep it. `Buffer` as for adjustedBuffer.
    template <typename Buffer>
    std::optional<Buffer> keptBuffer(const Buffer& buffer) const {
        const std::optional<MediaTime> time = keptTime(buffer.presentationTime);
        if (!time) return std::nullopt;
        Buffer kept = buffer;
        kept.presentationTime = *time;
        return kept;
    }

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
    struct Pause {
        MediaTime start;
        MediaTime end;
    };
    enum class Phase { unmarked, awaitingStart, started };

    mutable std::mutex lock_;
    Phase phase_ = Phase::unmarked;
    MediaTime startTime_;
    std::optional<MediaTime> stopTime_;
    bool paused_ = false;
    MediaTime pauseStartTime_;
    MediaTime totalPauseOffset_ = MediaTime::zero();
    std::vector<Pause> pauses_;  // the closed ones, in order
};

// Holds a source's last picture from before the take's start, so that the take's first picture can
// be the one the screen or camera showed at the start itself rather than the next one to come. A
// source whose first picture came shortly after the start (a camera still waking) shows that one
// from the start. `Frame` as for AtomicPauseFlag::adjustedBuffer. Used on the one queue that feeds it.
template <typename Frame>
class OpeningPicture {
public:
    // How far back a first picture may stand in for the start.
    static constexpr double kFirstPictureReach = 1.0;

    // What to write for `frame`, in order: nothing, the frame at its place, first the held
    // picture at the start, or this one moved to the start. A first picture with nothing held is
    // written once: a copy of it at its own place would show nothing new, and one that falls within
    // the movie's first tick is dropped by the writer while the counts still hold it.
    std::vector<Frame> admit(const Frame& frame, const AtomicPauseFlag& flag) {
        std::vector<Frame> out;
        std::optional<Frame> kept = flag.keptBuffer(frame);
        if (!kept) {
            if (!opened_ && flag.precedesStart(frame.presentationTime)) held_ = frame;
            return out;
        }
        if (!opened_) {
            opened_ = true;
            const std::optional<MediaTime> start = flag.startTime();
            if (start && *start < kept->presentationTime) {
                if (held_) {
                    Frame opening = *held_;
                    opening.presentationTime = *start;
                    out.push_back(std::move(opening));
                } else if ((kept->presentationTime - *start).seconds() <= kFirstPictureReach) {
                    kept->presentationTime = *start;
                }
            }
            held_.reset();
        }
        out.push_back(std::move(*kept));
        return out;
    }

private:
    std::optional<Frame> held_;
    bool opened_ = false;
};

}  // namespace zelvo
