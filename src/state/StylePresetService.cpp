#include "state/StylePresetService.h"

#include <sys/stat.h>

#include <algorithm>

#include <QPointer>

#include "capture/WorkerTask.h"

#include "documents/StylePresetPackage.h"
#include "model/LayerLook.h"
#include "platform/core/Log.h"
#include "platform/core/Uuid.h"
#include "platform/image/LogoPictures.h"
#include "state/CloserClips.h"
#include "state/MediaKind.h"

namespace zelvo {
namespace {

constexpr const char* kExtension = ".zelvostyle";

std::string trimmedLocation(std::string location) {
    while (location.size() > 1 && location.back() == '/') location.pop_back();
    return location;
}

}  // namespace

StylePreset StylePresetService::capturePreset(const EditorState& editor,
                                              const std::optional<ExportSettings>& exportSettings,
                                              const std::string& packageLocation, MediaMap mediaFiles) {
    StylePreset preset;
    preset.style() = editor.style();
    preset.version = 1;
    preset.name = std::filesystem::path(trimmedLocation(packageLocation)).stem().string();
    if (exportSettings) preset.exportResolution = exportSettings->resolution;
    preset.cameraLook = captureCameraLook(editor.layers());
    preset.screenLook = captureScreenLook(editor.layers());
    preset.mediaFiles = std::move(mediaFiles);
    if (const auto layout = editor.preferences().loadInstantCameraLayout())
        preset.instantCameraLayout = Rect(layout->first, layout->second);
    preset.instantCameraShadow = editor.preferences().loadInstantCameraShadow();
    preset.instantContainerShadow = editor.preferences().loadInstantContainerShadow();
    return preset;
}

void StylePresetService::exportPreset(const EditorState& editor, const std::string& to,
                                      const std::optional<ExportSettings>& exportSettings) {
    StylePresetPackageWriter writer(trimmedLocation(to));
    writer.copyMedia(editor.background().imageURL);
    if (editor.logoOverlay()) writer.copyMedia(editor.logoOverlay()->imageURL);
    writer.copyMedia(editor.thumbnailSettings().videoURL);
    writer.copyMedia(editor.closerSettings().videoURL);
    writer.commit(capturePreset(editor, exportSettings, to, writer.mediaFiles()));
}

std::filesystem::path StylePresetService::stylePresetsDirectory(const PrivateFolders& folders) {
    const std::filesystem::path directory = folders.roots().applicationSupport / "StylePresets";
    try {
        ensurePrivateFolder(folders.applicationSupport() / "StylePresets");
    } catch (const Error&) {
        // The import that needs it makes its own folder and reports the failure there.
    }
    return directory;
}

ImportedStylePreset StylePresetService::importPreset(const std::string& from, const PrivateFolders& folders,
                                                     const std::vector<std::filesystem::path>& ownFolders) {
    ImportedStylePreset imported{readStylePresetPackage(from), {}, {}};
    StylePreset& preset = imported.preset;
    const auto package = PackageFolder::open(from);
    if (!package) throw StylePresetError(StylePresetError::Code::missingPresetFile);

    const std::filesystem::path into =
        createPrivateFolder(ensurePrivateFolder(stylePresetsDirectory(folders)), Uuid::random().toString());
    const auto moved = unpackPresetMedia(*package, preset.mediaFiles, into.string());
    std::vector<std::filesystem::path> own = ownFolders;
    own.push_back(into);
    forEachStyleReference(preset, [&](const ReferenceSite& site, ReferenceKind kind, const std::string& owner,
                                      std::optional<std::filesystem::path>& location) {
        if (!location) return;
        if (auto it = moved.find(location->native()); it != moved.end()) {
            if (const std::filesystem::path copy = it->second; opensAs(copy, kind)) {
                location = copy;
                return;
            }
        }
        // Not carried by the package: the location stays as recorded unless a file is there.
        struct stat info {};
        if (!location->is_absolute() || ::lstat(location->c_str(), &info) != 0) return;
        if (isInside(*location, own) && opensAs(*location, kind)) return;
        const std::filesystem::path recorded = *location;
        location.reset();
        if (!S_ISREG(info.st_mode)) {
            log("[StylePresetService] Warning: not a file, left out: ", recorded.filename().string());
            return;
        }
        // Nothing of a file outside the package is read before the user agrees to it.
        imported.held.push_back({site, recorded});
        addMediaNotice(imported.notices, MediaPlace::outside, recorded, owner, site, /*ofStylePreset=*/true);
    });
    // Pictures from someone else's package are held to the limits of a logo the user chose.
    if (preset.logoOverlay) preset.logoOverlay->imageData = cappedLogoPicture(preset.logoOverlay->imageData);
    for (LogoVariantSet& set : preset.logoSets) {
        set.darkImageData = cappedLogoPicture(set.darkImageData);
        set.lightImageData = cappedLogoPicture(set.lightImageData);
        set.colorImageData = cappedLogoPicture(set.colorImageData);
    }

    log("[StylePresetService] Imported style preset from ",
        std::filesystem::path(trimmedLocation(from)).filename().string());
    return imported;
}

std::vector<std::string> StylePresetService::useHeldMedia(ImportedStylePreset& imported) {
    std::vector<std::string> refusals;
    std::vector<HeldReference> agreed;
    for (const HeldReference& held : imported.held) {
        std::optional<ReferenceKind> kind;
        std::string owner;
        forEachStyleReference(imported.preset, [&](const ReferenceSite& site, ReferenceKind k,
                                                   const std::string& o, const auto&) {
            if (site == held.site) kind = k, owner = o;
        });
        if (!kind) continue;
        if (opensAs(held.location, *kind))
            agreed.push_back(held);
        else
            refusals.push_back(notMediaOfKindText(held.location, *kind, owner));
    }
    restoreHeld(imported.preset, agreed);
    imported.held.clear();
    imported.notices.clear();
    return refusals;
}

QCoro::Task<std::optional<std::string>> StylePresetService::exportWithPanel(
    FilePanels& panels, EditorState& editorState, std::optional<ExportSettings> exportSettings) {
    const QPointer<EditorState> editor(&editorState);
    // Named, not temporaries inside the co_await: GCC 12 destroys such temporaries twice.
    SavePanelRequest request{"Export Zelvo Style", "Zelvo Style.zelvostyle", "zelvostyle", true};
    QCoro::Task<std::optional<std::string>> panel = panels.chooseSaveLocation(std::move(request));
    const std::optional<std::string> chosen = co_await std::move(panel);
    if (!chosen || !editor) co_return std::nullopt;
    std::string location = trimmedLocation(*chosen);
    if (!location.ends_with(kExtension)) location += kExtension;
    exportPreset(*editor, location, exportSettings);
    co_return location;
}

QCoro::Task<std::optional<ImportedStylePreset>> StylePresetService::importWithPanel(
    FilePanels& panels, const PrivateFolders& folders, std::vector<std::filesystem::path> ownFolders) {
    OpenPanelRequest request{"Import Zelvo Style", "zelvostyle"};
    QCoro::Task<std::optional<std::string>> panel = panels.chooseOpenLocation(std::move(request));
    const std::optional<std::string> chosen = co_await std::move(panel);
    if (!chosen) co_return std::nullopt;
    QCoro::Task<ImportedStylePreset> importing = importInBackground(*chosen, folders, std::move(ownFolders));
    co_return co_await std::move(importing);
}

QCoro::Task<ImportedStylePreset> StylePresetService::importInBackground(
    std::string from, const PrivateFolders& folders, std::vector<std::filesystem::path> ownFolders) {
    QCoro::Task<ImportedStylePreset> importing =
        runOnWorker([from = std::move(from), &folders, own = std::move(ownFolders)] {
            return importPreset(from, folders, own);
        });
    co_return co_await std::move(importing);
}

void StylePresetService::apply(const StylePreset& preset, EditorState& to, ExportSettings& exportSettings,
                               bool applyToCurrent) {
    if (applyToCurrent) {
        to.pushUndo(EditorState::UndoExtent::style);
        to.setStyle(preset.style());
        // A movie carried as bytes is written to a file and checked like a chosen one.
        to.closerClips().moveStoredBytesToFile();
        // A size nothing can encode (from a damaged file) leaves the export settings alone.
        if (preset.exportResolution && preset.exportResolution->width > 0 &&
            preset.exportResolution->height > 0) {
            exportSettings.resolution = *preset.exportResolution;
            exportSettings.preset = ExportPreset::custom;
        }
        if (preset.cameraLook || preset.screenLook) {
            std::vector<VideoLayer> layers = to.layers();
            applyLooks(layers, preset.cameraLook, preset.screenLook);
            to.setLayers(std::move(layers));
        }
    }
    to.preferences().applyAsDefaults(preset);
}

}  // namespace zelvo
