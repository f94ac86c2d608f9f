#include "platform/speech/SpeechEngines.h"

#include "platform/core/XdgFolders.h"
#include "platform/speech/SpeakerAdaptation.h"
#include "platform/speech/SpeechDigests.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/SpeechRecognizerPocketSphinx.h"
#include "platform/speech/SpeechRecognizerVosk.h"

namespace zelvo {

SpeechEngineSetup defaultSpeechEngineSetup() {
    SpeechEngineSetup setup;
    setup.installedModels = xdgFolder(XdgFolder::data) / "zelvo" / "speech-models";
    setup.adaptationToolFolders = defaultAdaptationToolFolders();
    return setup;
}

std::filesystem::path installedManifest(const std::filesystem::path& modelFolder) {
    return modelFolder.parent_path() / (modelFolder.filename().string() + ".sha256");
}

SpeechEngines::SpeechEngines(SpeechEngineSetup setup) : setup_(std::move(setup)) {}

std::shared_ptr<const VoskApi> SpeechEngines::vosk() const { return loadVoskLibrary(setup_.voskLibrary); }

bool SpeechEngines::hasVoskLibrary() const { return vosk() != nullptr; }

std::filesystem::path SpeechEngines::installFolder(const VoskModelEntry& entry) const {
    return setup_.installedModels / entry.name;
}

std::optional<SpeechChoice> SpeechEngines::choose(std::string_view locale) const {
    const SpeechLanguage* language = speechLanguage(locale);
    if (!language) return std::nullopt;
    const std::string code(language->code);
    if (language->vosk && vosk()) {
        std::optional<std::filesystem::path> folder;
        if (setup_.chosenModelFolder) folder = setup_.chosenModelFolder(code);
        if (!folder || !isVoskModelFolder(*folder)) folder = installFolder(*language->vosk);
        if (isVoskModelFolder(*folder)) return SpeechChoice{SpeechChoice::Engine::vosk, code, *folder};
    }
    if (language->pocketsphinx && findPocketSphinxModel(setup_.pocketsphinxModels))
        return SpeechChoice{SpeechChoice::Engine::pocketsphinx, code, setup_.pocketsphinxModels};
    return std::nullopt;
}

std::optional<VoskModelEntry> SpeechEngines::downloadable(std::string_view locale) const {
    const SpeechLanguage* language = speechLanguage(locale);
    if (!language || !language->vosk || !vosk()) return std::nullopt;
    VoskModelEntry entry = *language->vosk;
    if (entry.sha256.empty())
        if (const auto it = setup_.voskModelDigests.find(entry.name); it != setup_.voskModelDigests.end())
            entry.sha256 = it->second;
    return entry;
}

std::shared_ptr<const SpeechModel> SpeechEngines::load(const SpeechChoice& choice) const {
    const std::pair key(static_cast<int>(choice.engine), choice.model);
    {
        const std::lock_guard lock(mutex_);
        if (auto model = loaded_[key].lock()) return model;
    }
    std::shared_ptr<const SpeechModel> model;
    if (choice.engine == SpeechChoice::Engine::vosk) {
        // A model the program installed is loaded only as it was unpacked from its checked archive.
        if (choice.model.parent_path() == setup_.installedModels)
            if (auto mismatch = folderManifestMismatch(choice.model, installedManifest(choice.model)))
                throw speechError(SpeechErrorCode::modelUnavailable, *mismatch + " Download the model again.");
        model = loadVoskModel(vosk(), choice.model);
    } else {
        auto files = findPocketSphinxModel(choice.model);
        if (!files)
            throw speechError(
                SpeechErrorCode::modelUnavailable,
                "The US English speech model is not installed in " + choice.model.string() + ".");
        if (auto mismatch = pinnedFileMismatch(choice.model, pocketSphinxUsEnglishFiles()))
            throw speechError(SpeechErrorCode::modelUnavailable,
                              *mismatch + " Reinstall the pocketsphinx-en-us package.");
        model = makePocketSphinxModel(std::move(*files), setup_.adaptationToolFolders);
    }
    const std::lock_guard lock(mutex_);
    // Another caller may have loaded it meanwhile; theirs is kept.
    if (auto other = loaded_[key].lock()) return other;
    loaded_[key] = model;
    return model;
}

}  // namespace zelvo
