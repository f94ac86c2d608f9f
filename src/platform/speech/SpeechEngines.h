#pragma once
// Which engine hears a language: Vosk where its library loads and the language's model is
// installed, else pocketsphinx where it has a model of the language, else none. Loaded models are
// shared while anyone holds them. Thread: any; load() is heavy and belongs on a worker.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/speech/SpeechLanguages.h"
#include "platform/speech/SpeechRecognizer.h"
#include "platform/speech/VoskLibrary.h"

namespace zelvo {

struct SpeechEngineSetup {
    std::filesystem::path pocketsphinxModels = "/usr/share/pocketsphinx/model/en-us";
    // Vosk models installed by the program, one folder per model name.
    std::filesystem::path installedModels;
    // A folder the user picked for a language code, read at each choice.
    std::function<std::optional<std::filesystem::path>(std::string_view code)> chosenModelFolder;
    std::vector<std::filesystem::path> voskLibrary = voskLibraryCandidates();
    // SHA-256 digests of Vosk model archives by model name, from the settings, for the models this
    // build knows no digest of; a model with neither is not downloaded.
    std::map<std::string, std::string, std::less<>> voskModelDigests;
    // Where pocketsphinx's speaker adaptation looks for its tools.
    std::vector<std::filesystem::path> adaptationToolFolders;
};

// The program's set-up: Vosk models are installed in "speech-models" of the user's data folder
// ($XDG_DATA_HOME/zelvo, ~/.local/share/zelvo).
SpeechEngineSetup defaultSpeechEngineSetup();

// The digests recorded when the model in `modelFolder` was installed: "<name>.sha256" beside it.
std::filesystem::path installedManifest(const std::filesystem::path& modelFolder);

struct SpeechChoice {
    enum class Engine { pocketsphinx, vosk };
    Engine engine = Engine::pocketsphinx;
    std::string language;  // the table's code
    std::filesystem::path model;

    bool operator==(const SpeechChoice&) const = default;
};

// What the transcription needs of the speech layer: a model for a language, loaded.
class SpeechModels {
public:
    virtual ~SpeechModels() = default;
    // The engine and model for the locale; none when no installed model hears its language.
    virtual std::optional<SpeechChoice> choose(std::string_view locale) const = 0;
    // The loaded model of a choice. Heavy: call on a worker. Throws zelvo::Error.
    virtual std::shared_ptr<const SpeechModel> load(const SpeechChoice& choice) const = 0;
};

class SpeechEngines final : public SpeechModels {
public:
    explicit SpeechEngines(SpeechEngineSetup setup);

    std::optional<SpeechChoice> choose(std::string_view locale) const override;
    // The Vosk model the user could download for the locale: its language has one and the Vosk
    // library is there. None when no model exists for it. Its digest is the build's, else the
    // settings', else empty (and the download refuses it).
    std::optional<VoskModelEntry> downloadable(std::string_view locale) const;
    // Where a downloaded model of that name is installed.
    std::filesystem::path installFolder(const VoskModelEntry& entry) const;
    bool hasVoskLibrary() const;

    // Shared with earlier callers still holding it.
    std::shared_ptr<const SpeechModel> load(const SpeechChoice& choice) const override;

private:
    std::shared_ptr<const VoskApi> vosk() const;

    SpeechEngineSetup setup_;
    mutable std::mutex mutex_;
    mutable std::map<std::pair<int, std::filesystem::path>, std::weak_ptr<const SpeechModel>> loaded_;
};

}  // namespace zelvo
