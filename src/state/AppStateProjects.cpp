// The project and style-preset flows of AppState: save, save as, open, and export, import and
// apply of style presets, with their notices and failure reports.

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFolders.h"
#include "state/AppState.h"
#include "state/ProjectService.h"
#include "state/StylePresetService.h"

namespace zelvo {
namespace {

constexpr const char* kProjectSaved = "Project saved";

FilePanels& panelsOrThrow(FilePanels* panels) {
    if (!panels) throw Error("Zelvo.AppState", 2, "File panels are unavailable.");
    return *panels;
}

std::int64_t entryCount(const std::filesystem::path& folder) {
    std::error_code error;
    std::int64_t count = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        ++count;
    return error ? 0 : count;
}

}  // namespace

void AppState::saveProject() { runSaveProject(); }
void AppState::saveProjectAs() { runSaveProjectAs(); }
void AppState::openProject() { runOpenProject(); }
void AppState::exportStylePreset() { runExportStylePreset(); }
void AppState::importStylePreset() { runImportStylePreset(); }

QCoro::Task<void> AppState::runSaveProject() {
    // The panel already asks where the project goes.
    if (savePanelOpen_) co_return;
    // A save asked for while one runs follows it, with the document as it is then.
    if (saveProgress_) {
        saveQueued_ = true;
        co_return;
    }
    QPointer<AppState> self(this);
    std::exception_ptr failure;
    // While the panel is open nothing is being saved yet: the progress starts with the writing.
    if (currentProjectURL_)
        setSaveProgress(0.0);
    else
        savePanelOpen_ = true;
    const auto progress = [self](double fraction) {
        if (!self || (!self->saveProgress_ && !self->savePanelOpen_)) return;
        self->savePanelOpen_ = false;
        self->setSaveProgress(fraction);
    };
    try {
        if (!currentProjectURL_) {
            auto location = co_await ProjectService::saveWithPanel(panelsOrThrow(services_.filePanels),
                                                                   *editorState_, exportSettings_, progress);
            if (self && location) {
                setCurrentProjectURL(location);
                setToastMessage(std::string(kProjectSaved));
            }
        } else {
            QCoro::Task<> saving = ProjectService::saveInBackground(*editorState_, currentProjectURL_->string(),
                                                                    exportSettings_, progress);
            co_await std::move(saving);
            if (self) setToastMessage(std::string(kProjectSaved));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    savePanelOpen_ = false;
    setSaveProgress(std::nullopt);
    if (failure) reportFailure("Save failed: ", "save", failure);
    if (std::exchange(saveQueued_, false) && !failure && currentProjectURL_) runSaveProject();
}

QCoro::Task<void> AppState::runSaveProjectAs() {
    if (saveProgress_ || savePanelOpen_) {
        // A second location while the first is still being written would race for the same media.
        log("[AppState] A save is running — Save As is ignored");
        co_return;
    }
    QPointer<AppState> self(this);
    std::exception_ptr failure;
    savePanelOpen_ = true;
    const auto progress = [self](double fraction) {
        if (!self || (!self->saveProgress_ && !self->savePanelOpen_)) return;
        self->savePanelOpen_ = false;
        self->setSaveProgress(fraction);
    };
    try {
        auto location = co_await ProjectService::saveWithPanel(panelsOrThrow(services_.filePanels),
                                                               *editorState_, exportSettings_, progress);
        if (self && location) {
            setCurrentProjectURL(location);
            setToastMessage(std::string(kProjectSaved));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    savePanelOpen_ = false;
    setSaveProgress(std::nullopt);
    if (failure) reportFailure("Save failed: ", "save_as", failure);
    if (std::exchange(saveQueued_, false) && !failure && currentProjectURL_) runSaveProject();
}

QCoro::Task<void> AppState::runOpenProject() {
    QPointer<AppState> self(this);
    std::exception_ptr failure;
    std::optional<OpenedProject> opened;
    try {
        opened = co_await ProjectService::loadWithPanel(panelsOrThrow(services_.filePanels), preferences_,
                                                        services_.editor, services_.folders);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        reportFailure("Open failed: ", "open", failure);
        co_return;
    }
    if (!opened || !opened->editorState) co_return;

    // A style preset still waiting on the user's answer was meant for the outgoing project.
    pendingPreset_.reset();
    // The outgoing project must not keep sounding, nor its players run on.
    editorState_->playback().stopAllAudio();
    EditorState& editor = *opened->editorState;
    setEditorState(std::move(opened->editorState));
    editor.playback().buildAudioPlayers();
    subscribeToNested();
    setCurrentProjectURL(opened->location);
    setMediaNotices(std::move(opened->media));
    const auto resolution =
        opened->exportResolution ? opened->exportResolution : editor.originalRecordingResolution();
    if (resolution) {
        ExportSettings settings = exportSettings_;
        settings.resolution = *resolution;
        settings.preset = ExportPreset::custom;
        setExportSettings(std::move(settings));
    }
    setPhase(AppPhase::editing());
}

QCoro::Task<void> AppState::runExportStylePreset() {
    QPointer<AppState> self(this);
    std::exception_ptr failure;
    std::optional<std::string> location;
    try {
        location = co_await StylePresetService::exportWithPanel(panelsOrThrow(services_.filePanels),
                                                                *editorState_, exportSettings_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        reportFailure("Export style failed: ", "style_export", failure);
        co_return;
    }
    if (!location) co_return;
    bool hasCamera = false, hasScreen = false;
    for (const auto& layer : editorState_->layers()) (layer.isCameraLayer() ? hasCamera : hasScreen) = true;
    const std::filesystem::path package(*location);
    track(AnalyticsEvent::stylePresetExported, {{"name", package.stem().string()},
                                                {"hasCamera", hasCamera},
                                                {"hasScreen", hasScreen},
                                                {"mediaCount", entryCount(package / "media")}});
}

std::vector<std::filesystem::path> AppState::ownMediaFolders() const {
    return ProjectService::ownMediaFolders(preferences_, services_.folders);
}

QCoro::Task<void> AppState::runImportStylePreset() {
    QPointer<AppState> self(this);
    std::exception_ptr failure;
    std::optional<ImportedStylePreset> imported;
    try {
        const PrivateFolders& folders = *services_.folders;
        imported = co_await StylePresetService::importWithPanel(panelsOrThrow(services_.filePanels), folders,
                                                                ownMediaFolders());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        reportFailure("Import style failed: ", "style_import", failure);
        co_return;
    }
    if (imported) applyImportedStylePreset(std::move(*imported));
}

void AppState::importStylePreset(const std::filesystem::path& package) { runImportStylePresetFrom(package); }

QCoro::Task<void> AppState::runImportStylePresetFrom(std::filesystem::path package) {
    QPointer<AppState> self(this);
    std::exception_ptr failure;
    std::optional<ImportedStylePreset> imported;
    try {
        // Read, unpacked and checked off the main thread: a package someone sent can be any size.
        QCoro::Task<ImportedStylePreset> importing =
            StylePresetService::importInBackground(package.string(), *services_.folders, ownMediaFolders());
        imported = co_await std::move(importing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        reportFailure("Import style failed: ", "style_import", failure);
        co_return;
    }
    applyImportedStylePreset(std::move(*imported));
}

void AppState::applyImportedStylePreset(ImportedStylePreset imported) {
    if (imported.held.empty()) {
        applyImportedStylePreset(imported.preset);
        return;
    }
    // Nothing of it is applied until the user has answered about the files it names outside.
    std::vector<MediaNotice> notices = mediaNotices_;
    std::erase_if(notices, [](const MediaNotice& notice) { return notice.ofStylePreset; });
    notices.insert(notices.end(), imported.notices.begin(), imported.notices.end());
    pendingPreset_ = std::make_unique<ImportedStylePreset>(std::move(imported));
    setMediaNotices(std::move(notices));
}

bool AppState::locateMedia(const MediaNotice& notice, const std::filesystem::path& file) {
    if (const std::optional<std::string> refused = ProjectService::relinkMedia(*editorState_, notice, file)) {
        setErrorMessage(*refused);
        return false;
    }
    std::vector<MediaNotice> left = mediaNotices_;
    std::erase(left, notice);
    setMediaNotices(std::move(left));
    return true;
}

std::unique_ptr<ImportedStylePreset> AppState::takePendingPreset() {
    // Only while its notices are up: notices replaced since (a take, another project) let it go.
    const bool asked = std::any_of(mediaNotices_.begin(), mediaNotices_.end(),
                                   [](const MediaNotice& notice) { return notice.ofStylePreset; });
    std::unique_ptr<ImportedStylePreset> preset = std::move(pendingPreset_);
    if (!asked) preset.reset();
    return preset;
}

void AppState::copyOutsideMediaIntoProject() {
    std::vector<MediaNotice> left = mediaNotices_;
    std::vector<std::string> refusals = ProjectService::useOutsideMedia(*editorState_, left);
    std::erase_if(left, [](const MediaNotice& notice) { return notice.ofStylePreset; });
    std::unique_ptr<ImportedStylePreset> preset = takePendingPreset();
    setMediaNotices(std::move(left));
    if (preset) {
        for (std::string& refusal : StylePresetService::useHeldMedia(*preset))
            refusals.push_back(std::move(refusal));
        applyImportedStylePreset(preset->preset);
    }
    if (!refusals.empty()) {
        std::string message;
        for (const std::string& refusal : refusals) message += (message.empty() ? "" : "\n") + refusal;
        setErrorMessage(message);
    }
}

void AppState::dismissMediaNotices() {
    std::unique_ptr<ImportedStylePreset> preset = takePendingPreset();
    setMediaNotices({});
    if (preset) applyImportedStylePreset(preset->preset);
}

void AppState::applyImportedStylePreset(const StylePreset& preset) {
    const bool applyToCurrent = phase_.kind == AppPhase::Kind::editing;
    ExportSettings settings = exportSettings_;
    StylePresetService::apply(preset, *editorState_, settings, applyToCurrent);
    if (!(settings == exportSettings_)) setExportSettings(std::move(settings));
    track(AnalyticsEvent::stylePresetImported,
          {{"name", preset.name},
           {"hasCamera", preset.cameraLook.has_value()},
           {"hasScreen", preset.screenLook.has_value()},
           {"mediaCount", static_cast<std::int64_t>(preset.mediaFiles.size())}});
    track(AnalyticsEvent::stylePresetApplied, {{"name", preset.name}, {"appliedToCurrent", applyToCurrent}});
    setToastMessage(std::string(applyToCurrent ? "Style applied and set as default"
                                               : "Style set as default for future recordings"));
}

}  // namespace zelvo
