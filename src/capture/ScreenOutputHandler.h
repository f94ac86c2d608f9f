#pragma once
// The output of one screen stream: drops unusable frames (not complete, no valid or a negative
// time, no image, time not later than the last one), counts and now and then logs the rest and
// hands them to the service's routing; system audio is judged by its stamps against the take's
// time line and goes to the stream's audio writer. Holds the routing weakly: once the service is gone, samples are discarded.
// Thread: the stream's sample queue.

#include "capture/AtomicPauseFlag.h"
#include "capture/MicrophoneBuffers.h"
#include "platform/capture/AudioCapture.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/core/Uuid.h"

#include <cstdint>
#include <memory>

namespace zelvo {

class SystemAudioWriter;

// What a stream's output hands its samples to: the screen service's routing.
class ScreenSampleRouting {
public:
    virtual ~ScreenSampleRouting() = default;
    virtual std::shared_ptr<AtomicPauseFlag> pauseFlag() const = 0;
    virtual void handleSampleBuffer(const ScreenFrame& frame, const Uuid& sourceID) = 0;
};

class ScreenOutputHandler {
public:
    ScreenOutputHandler(const Uuid& sourceID, std::weak_ptr<ScreenSampleRouting> service);

    const Uuid& sourceID() const { return sourceID_; }
    void setAudioWriter(std::shared_ptr<SystemAudioWriter> writer) { audioWriter_ = std::move(writer); }

    void didOutputScreenFrame(const ScreenFrame& frame);
    void didOutputAudio(const AudioBuffer& buffer);
    // Once the stream has stopped: the sound still held, up to the stop, goes to the writer.
    void flushAudio();

    std::int64_t frameCount() const { return frameCount_; }

private:
    Uuid sourceID_;
    std::weak_ptr<ScreenSampleRouting> service_;
    std::shared_ptr<SystemAudioWriter> audioWriter_;
    std::int64_t frameCount_ = 0;
    MediaTime lastPTS_;
    SoundHold soundHold_;
};

// The first 8 characters of the id's upper-case text, as log lines name a source.
std::string shortSourceID(const Uuid& id);

}  // namespace zelvo
