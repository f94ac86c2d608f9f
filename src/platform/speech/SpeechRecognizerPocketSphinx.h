#pragma once
// The pocketsphinx engine over Debian's US English model (pocketsphinx-en-us), with the search
// settings we measured best on read speech. Every recogniser loads its own decoder and keeps it
// warm from one utterance to the next. Thread: see SpeechRecognizer.h.

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/speech/SpeechRecognizer.h"

namespace zelvo {

struct PocketSphinxModelFiles {
    std::filesystem::path acousticModel;  // folder
    std::filesystem::path languageModel;
    std::filesystem::path dictionary;
};

// The model's files under `root` (Debian's /usr/share/pocketsphinx/model/en-us); none when one is missing.
std::optional<PocketSphinxModelFiles> findPocketSphinxModel(const std::filesystem::path& root);

std::shared_ptr<SpeechModel> makePocketSphinxModel(PocketSphinxModelFiles files);

}  // namespace zelvo
