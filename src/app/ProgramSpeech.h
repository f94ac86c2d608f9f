#pragma once
// The program's speech recognition: one set of installed engines shared by the editor's
// transcriptions (the run after a recording and the panels' own) and the recording's live
// captions. Thread: main thread.

#include <memory>

#include "recording/LiveTranscriber.h"
#include "transcription/TranscriptionService.h"

namespace zelvo {

class SpeechModels;

// pocketsphinx's US English model, and Vosk with the models the user installed.
std::shared_ptr<const SpeechModels> installedSpeechModels();

// File transcriptions on two low-priority workers.
std::unique_ptr<TranscriptionServiceFactory> makeProgramTranscription(std::shared_ptr<const SpeechModels> models);
LiveTranscriberFactory makeProgramLiveTranscriber(std::shared_ptr<const SpeechModels> models);

}  // namespace zelvo
