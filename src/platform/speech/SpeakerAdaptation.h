#pragma once
// Adapting pocketsphinx's acoustic model to one speaker: a global mean MLLR transform estimated
// from a first hearing's words by Debian's tools (sphinxbase-utils' sphinx_fe, pocketsphinx's
// pocketsphinx_mdef_convert, sphinxtrain's bw and mllr_solve), each run with a fixed argument list,
// no shell, in a private temporary folder and within a time limit. Thread: any.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/speech/SpeechRecognizer.h"
#include "platform/speech/SpeechRecognizerPocketSphinx.h"

namespace zelvo {

struct SpeakerAdaptationTools {
    std::filesystem::path sphinxFe, mdefConvert, bw, mllrSolve;
};

// The folders of $PATH, then /usr/lib/sphinxtrain, where Debian keeps bw and mllr_solve.
std::vector<std::filesystem::path> defaultAdaptationToolFolders();

// Each tool from the first folder that has it as an executable; none when one is missing.
std::optional<SpeakerAdaptationTools> findSpeakerAdaptationTools(std::span<const std::filesystem::path> folders);

enum class ToolOutcome { finished, failed, timedOut, notStarted };

// Runs `arguments` (the first the program's path) with no input and its output in `logFile`,
// killed once `limit` has passed.
ToolOutcome runTool(const std::vector<std::string>& arguments, const std::filesystem::path& logFile,
                    std::chrono::milliseconds limit);

// A private folder of its own under the system's temporary folder, removed with the object.
class PrivateFolder {
public:
    PrivateFolder();  // throws zelvo::Error when none can be made
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An estimated transform in the folder that holds it.
struct SpeakerTransform {
    std::unique_ptr<PrivateFolder> folder;
    std::filesystem::path matrix;  // for pocketsphinx's -mllr
};

// Less than this teaches the transform too little to trust: adapted to half a minute of one
// reader, more words were lost than won.
inline constexpr std::size_t kLeastWordsToAdapt = 20;
inline constexpr double kLeastSecondsToAdapt = 60;

// The transform for the voice of `heard`; none (with a log line saying why) when it has too few
// words or too little sound with words, a tool fails or outlasts its share of `limit`.
std::optional<SpeakerTransform> estimateSpeakerTransform(const PocketSphinxModelFiles& model,
                                                         const SpeakerAdaptationTools& tools,
                                                         std::span<const HeardUtterance> heard,
                                                         std::chrono::milliseconds limit);

// The time the tools may take for this much sound.
std::chrono::milliseconds adaptationTimeLimit(double seconds);

// The model's mixture weights as sphinxtrain reads them, from the compressed "sendump" Debian's
// model ships in their place. False when it cannot be read.
bool writeMixtureWeights(const std::filesystem::path& sendump, const std::filesystem::path& out);

}  // namespace zelvo
