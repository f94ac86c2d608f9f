#include "state/StylePresetService.h"

#include <QPointer>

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

// Points a location at its unpacked copy when the package carried that file.
// Linked to its unpacked copy, or else to the file it names, only when that opens as `kind`; else it
// names the copy that is missing.
void relink(std::optional<std::filesystem::path>& location, const std::map<std::string, std::string>& moved,
            const std::string& into, MediaKind kind) {
    if (!location) return;
    if (auto it = moved.find(location->native()); it != moved.end()) {
        if (const std::filesystem::path copy = it->second; opensAs(copy, kind)) {
            location = copy;
            return;
        }
    }
    if (!opensAs(*location, kind)) location = unresolvedLocation(into, *location);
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

StylePreset StylePresetService::importPreset(const std::string& from, const PrivateFolders& folders) {
    StylePreset preset = readStylePresetPackage(from);
    const auto package = PackageFolder::open(from);
    if (!package) throw StylePresetError(StylePresetError::Code::missingPresetFile);

    const std::filesystem::path into =
        createPrivateFolder(ensurePrivateFolder(stylePresetsDirectory(folders)), Uuid::random().toString());
    const auto moved = unpackPresetMedia(*package, preset.mediaFiles, into.string());
    relink(preset.background.imageURL, moved, into.string(), MediaKind::image);
    if (preset.logoOverlay) relink(preset.logoOverlay->imageURL, moved, into.string(), MediaKind::image);
    relink(preset.thumbnailSettings.videoURL, moved, into.string(), MediaKind::movie);
    relink(preset.closerSettings.videoURL, moved, into.string(), MediaKind::movie);
    // Pictures from someone else's package are held to the limits of a logo the user chose.
    if (preset.logoOverlay) preset.logoOverlay->imageData = cappedLogoPicture(preset.logoOverlay->imageData);
    for (LogoVariantSet& set : preset.logoSets) {
        set.darkImageData = cappedLogoPicture(set.darkImageData);
        set.lightImageData = cappedLogoPicture(set.lightImageData);
        set.colorImageData = cappedLogoPicture(set.colorImageData);
    }

    log("[StylePresetService] Imported style preset from ",
        std::filesystem::path(trimmedLocation(from)).filename().string());
    return preset;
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

QCoro::Task<std::optional<StylePreset>> StylePresetService::importWithPanel(FilePanels& panels,
                                                                            const PrivateFolders& folders) {
    OpenPanelRequest request{"Import Zelvo Style", "zelvostyle"};
    QCoro::Task<std::optional<std::string>> panel = panels.chooseOpenLocation(std::move(request));
    const std::optional<std::string> chosen = co_await std::move(panel);
    if (!chosen) co_return std::nullopt;
    co_return importPreset(*chosen, folders);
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
