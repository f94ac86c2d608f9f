#pragma once
// Captions of a running take, recognised from its microphone as it is recorded.
// Thread: created, started and finished on the main thread; append() from any thread.

#include "model/TranscriptionSegment.h"
#include "platform/capture/AudioCapture.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelvo {

class LiveTranscriber {
public:
    virtual ~LiveTranscriber() = default;
    virtual void start() = 0;
    // One recorded microphone buffer; returns at once.
    virtual void append(const AudioBuffer& buffer) = 0;
    // Stops taking sound and returns every segment so far, sorted by start, at the latest after
    // `timeoutSeconds`.
    virtual QCoro::Task<std::vector<TranscriptionSegment>> finish(double timeoutSeconds) = 0;
    // How often recognition was restarted with a fresh request.
    virtual int rotations() const = 0;
};

// A transcriber for the locale ("en_US"); none when no recogniser serves it.
using LiveTranscriberFactory = std::function<std::shared_ptr<LiveTranscriber>(const std::string& locale)>;

}  // namespace zelvo
