#include "app/ProgramSpeech.h"

#include "platform/speech/SpeechEngines.h"
#include "transcription/SpeechLiveTranscriber.h"
#include "transcription/SpeechTranscriptionService.h"

#include <QtConcurrent/QtConcurrentRun>

namespace zelvo {

std::shared_ptr<const SpeechModels> installedSpeechModels() {
    auto engines = std::make_shared<SpeechEngines>(defaultSpeechEngineSetup());
    // Opening the recogniser library checks its digest over tens of megabytes: done here, off the
    // main thread, before the first transcription asks for it there.
    (void)QtConcurrent::run([engines] { engines->hasVoskLibrary(); });
    return engines;
}

std::unique_ptr<TranscriptionServiceFactory> makeProgramTranscription(std::shared_ptr<const SpeechModels> models) {
    return std::make_unique<SpeechTranscriptionServiceFactory>(
        SpeechTranscriptionOptions{.models = std::move(models)});
}

LiveTranscriberFactory makeProgramLiveTranscriber(std::shared_ptr<const SpeechModels> models) {
    return makeLiveTranscriberFactory({.models = std::move(models)});
}

}  // namespace zelvo
