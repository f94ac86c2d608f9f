#pragma once
// The pocketsphinx engine over Debian's US English model (pocketsphinx-en-us), with the search
// settings we measured best on read speech. Every recogniser loads its own decoder and keeps it
// warm from one utterance to the next; a model adapted to a speaker loads the speaker's transform
// with it. Thread: see SpeechRecognizer.h.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "platform/speech/SpeechRecognizer.h"

namespace zelvo {

struct PocketSphinxModelFiles {
    std::filesystem::path acousticModel;  // folder
    std::filesystem::path languageModel;
    std::filesystem::path dictionary;
};

// The model's files under `root` (Debian's /usr/share/pocketsphinx/model/en-us); none when one is missing.
std::optional<PocketSphinxModelFiles> findPocketSphinxModel(const std::filesystem::path& root);

// With the speaker adaptation tools found in `toolFolders` (see SpeakerAdaptation.h), the model adapts.
std::shared_ptr<SpeechModel> makePocketSphinxModel(PocketSphinxModelFiles files,
                                                  std::span<const std::filesystem::path> toolFolders = {});

}  // namespace zelvo
