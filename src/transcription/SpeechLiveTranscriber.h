#pragma once
// Captions of a recording made while it records: the microphone's buffers are converted and heard
// on one low-priority queue of their own, in a chain of recognition streams that starts a new one
// after every 50 s of sound, keeping the recogniser warm across them. Only finished utterances count;
// each becomes caption segments at its place in the sound accepted since start(). append() on the
// capture thread only queues the buffer. Thread: created, started and finished on the main thread.

#include <memory>
#include <string>

#include "platform/core/TimerSource.h"
#include "platform/speech/SpeechEngines.h"
#include "recording/LiveTranscriber.h"

namespace zelvo {

struct LiveTranscriberOptions {
    std::shared_ptr<const SpeechModels> models;
    TimerSource* timers = nullptr;  // the shared Qt timers when none
    double rotateAfterSeconds = 50;
};

class SpeechLiveTranscriber final : public LiveTranscriber {
public:
    // None when no installed model hears the locale's language.
    static std::shared_ptr<SpeechLiveTranscriber> create(const LiveTranscriberOptions& options,
                                                         const std::string& locale);
    SpeechLiveTranscriber(LiveTranscriberOptions options, SpeechChoice choice);
    ~SpeechLiveTranscriber() override;

    void start() override;
    void append(const AudioBuffer& buffer) override;
    QCoro::Task<std::vector<TranscriptionSegment>> finish(double timeoutSeconds) override;
    int rotations() const override;

    // The buffer's duration when valid and positive, else its frames over its rate, else 0.
    static double bufferSeconds(const AudioBuffer& buffer);

private:
    struct Worker;
    LiveTranscriberOptions options_;
    std::shared_ptr<Worker> worker_;
};

// The factory the recording coordinator takes.
LiveTranscriberFactory makeLiveTranscriberFactory(LiveTranscriberOptions options);

}  // namespace zelvo
