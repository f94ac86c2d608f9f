#pragma once
// The Vosk engine over a model folder of the language (alphacephei's models, downloaded by the user
// or chosen from a folder). One loaded model serves every recogniser made from it.
// Thread: see SpeechRecognizer.h.

#include <filesystem>
#include <memory>

#include "platform/speech/SpeechRecognizer.h"
#include "platform/speech/VoskLibrary.h"

namespace zelvo {

// Whether `folder` looks like a Vosk model (its acoustic model file is there).
bool isVoskModelFolder(const std::filesystem::path& folder);

// Loads the model; throws zelvo::Error (modelUnavailable) when the folder holds none that loads.
std::shared_ptr<SpeechModel> loadVoskModel(std::shared_ptr<const VoskApi> api,
                                           const std::filesystem::path& folder);

}  // namespace zelvo
