#include "capture/ScreenOutputHandler.h"

#include "capture/SystemAudioWriter.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <cstdio>

namespace zelvo {

std::string shortSourceID(const Uuid& id) { return id.toString().substr(0, 8); }

ScreenOutputHandler::ScreenOutputHandler(const Uuid& sourceID, std::weak_ptr<ScreenSampleRouting> service)
    : sourceID_(sourceID), service_(std::move(service)) {}

void ScreenOutputHandler::didOutputScreenFrame(const ScreenFrame& frame) {
    if (frame.status != FrameStatus::Complete) return;
    if (!frame.presentationTime.isNumeric() || frame.presentationTime < MediaTime::zero()) return;
    if (!frame.image) return;
    if (lastPTS_.isValid() && !(lastPTS_ < frame.presentationTime)) return;
    lastPTS_ = frame.presentationTime;
    ++frameCount_;
    if (frameCount_ < 4 || frameCount_ % 300 == 0) {
        char pts[32];
        std::snprintf(pts, sizeof pts, "%.3f", frame.presentationTime.seconds());
        log("[ScreenOutputHandler] frame #", frameCount_, " for ", shortSourceID(sourceID_), " pts=", pts,
            "s");
    }
    if (const auto service = service_.lock()) service->handleSampleBuffer(frame, sourceID_);
}

void ScreenOutputHandler::didOutputAudio(const AudioBuffer& buffer) {
    const auto service = service_.lock();
    const auto flag = service ? service->pauseFlag() : nullptr;
    if (!audioWriter_) return;
    if (!flag) return audioWriter_->append(buffer);
    for (const AudioBuffer& part : soundHold_.take(buffer, *flag, HostClock::shared().now()))
        audioWriter_->append(part);
}

void ScreenOutputHandler::flushAudio() {
    const auto service = service_.lock();
    const auto flag = service ? service->pauseFlag() : nullptr;
    if (!audioWriter_ || !flag) return;
    for (const AudioBuffer& part : soundHold_.drain(*flag)) audioWriter_->append(part);
}

}  // namespace zelvo
