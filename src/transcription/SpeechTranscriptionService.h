#pragma once
// File transcription with the speech layer's recognisers: the file's sound is read and heard on at
// most two low-priority worker threads, utterance by utterance, and the words heard so far are
// published as caption segments with the progress; where the engine adapts, the sound is heard a
// second time by the model adapted to the speaker of the first hearing; a run that gets no final result within
// max(2 × length, 30 s) ends with what it has. Thread: main thread (the workers hand results back
// by queued posts).

#include <memory>
#include <optional>

#include "platform/core/Error.h"

#include "platform/core/TimerSource.h"
#include "platform/speech/SpeechEngines.h"
#include "transcription/TranscriptionService.h"

namespace zelvo {

struct SpeechTranscriptionOptions {
    std::shared_ptr<const SpeechModels> models;
    TimerSource* timers = nullptr;  // the shared Qt timers when none
    int threads = 2;                // at most kMaxRecognitionThreads
    // A second hearing with the model adapted to the speaker of the first, where the engine adapts.
    bool adaptToSpeaker = true;
};

class SpeechTranscriptionService final : public TranscriptionService {
    Q_OBJECT

public:
    explicit SpeechTranscriptionService(SpeechTranscriptionOptions options, QObject* parent = nullptr);
    ~SpeechTranscriptionService() override;

    // Recognition stays on this machine and needs no one's consent: authorized.
    QCoro::Task<void> requestPermission() override;
    QCoro::Task<void> transcribe(std::filesystem::path audioFile, std::string locale) override;

    static double timeoutFor(double seconds);

signals:
    void runAdvanced();

private:
    struct Run;
    void publishWords(const std::vector<RecognizedWord>& words, double totalSeconds, int pass, int passes);
    void endRun(Run& run, std::optional<Error> error);

    SpeechTranscriptionOptions options_;
    std::shared_ptr<Run> run_;
    std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
};

class SpeechTranscriptionServiceFactory final : public TranscriptionServiceFactory {
public:
    explicit SpeechTranscriptionServiceFactory(SpeechTranscriptionOptions options) : options_(std::move(options)) {}
    std::shared_ptr<TranscriptionService> makeTranscriptionService() override;

private:
    SpeechTranscriptionOptions options_;
};

}  // namespace zelvo
