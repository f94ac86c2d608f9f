#include "state/ProjectService.h"

#include <sys/stat.h>

#include <filesystem>

#include <QPointer>

#include "documents/ProjectPackage.h"
#include "platform/core/Log.h"

namespace zelvo {
namespace {

constexpr const char* kExtension = ".orvana";

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A size that nothing can draw or encode (from a damaged or hand-edited file) counts as none.
std::optional<VideoResolution> usable(const std::optional<VideoResolution>& resolution) {
    if (resolution && resolution->width > 0 && resolution->height > 0) return resolution;
    return std::nullopt;
}

std::string withExtension(std::string location) {
    while (location.size() > 1 && location.back() == '/') location.pop_back();
    if (!location.ends_with(kExtension)) location += kExtension;
    return location;
}

}  // namespace

void ProjectService::save(const EditorState& editor, const std::string& to,
                          const std::optional<ExportSettings>& exportSettings) {
    const ProjectDocument document = editor.document();
    ProjectPackageWriter writer(to);
    for (const auto& layer : document.layers) writer.copyMediaUrl(layer.source.fileURL);
    for (const auto& track : document.timeline.tracks) writer.copyMediaUrl(track.sourceURL);
    writer.copyMediaUrl(document.backgroundMusicURL);
    writer.copyMediaUrl(document.background.imageURL);
    if (document.logoOverlay) writer.copyMediaUrl(document.logoOverlay->imageURL);
    std::optional<VideoResolution> exportResolution;
    if (exportSettings) exportResolution = exportSettings->resolution;
    writer.commit(projectFileOf(document, writer.mediaFiles(), exportResolution));
}

LoadedProject ProjectService::load(const std::string& from, const EditorPreferences& preferences,
                                   EditorServices services) {
    const ProjectFile file = readProjectPackage(from);
    const auto package = PackageFolder::open(from);
    if (!package) throw ProjectError(ProjectError::Code::missingProjectFile);
    const MediaLinks links(*package, file.mediaFiles);

    // Nothing reaches the stored preferences while the project's settings go in.
    auto editor = std::make_unique<EditorState>(preferences, services);
    editor->setSuppressPreferencePersistence(true);

    ProjectDocument document = documentOf(file, editor->document());
    auto relink = [&](std::optional<std::string>& location) {
        if (auto found = links.resolve(location)) location = std::move(found);
    };
    for (auto& layer : document.layers) relink(layer.source.fileURL);
    for (auto& track : document.timeline.tracks) relink(track.sourceURL);
    relink(document.background.imageURL);
    if (file.logoOverlay && document.logoOverlay) relink(document.logoOverlay->imageURL);
    // The camera is shown as the bubble at the cursor, so its layer must not be hidden.
    if (document.cursorSettings.cameraCursorEnabled)
        for (auto& layer : document.layers)
            if (layer.source.type == CapturedSourceType::camera) layer.isVisible = true;

    if (file.backgroundMusicPath) {
        std::optional<std::string> music = links.resolve(document.backgroundMusicURL);
        // Music that never reached the package but is still where it was stays, as layers do.
        if (!music && document.backgroundMusicURL &&
            isRegularFile(pathFromFileUrl(*document.backgroundMusicURL).value_or("")))
            music = document.backgroundMusicURL;
        document.backgroundMusicURL = std::move(music);
    } else {
        document.backgroundMusicURL = links.unclaimedMedia(file);
    }
    document.originalRecordingResolution = usable(document.originalRecordingResolution);
    editor->setDocument(std::move(document));

    log("[ProjectService] Loaded project from ", std::filesystem::path(from).filename().string());
    editor->setSuppressPreferencePersistence(false);
    return {std::move(editor), usable(file.exportResolution)};
}

QCoro::Task<std::optional<std::string>> ProjectService::saveWithPanel(
    FilePanels& panels, EditorState& editorState, std::optional<ExportSettings> exportSettings) {
    const QPointer<EditorState> editor(&editorState);
    // Named, not temporaries inside the co_await: GCC 12 destroys such temporaries twice.
    SavePanelRequest request{"Save Zelvo Project", proposedFileName(QDateTime::currentDateTime()), "orvana",
                             true};
    QCoro::Task<std::optional<std::string>> panel = panels.chooseSaveLocation(std::move(request));
    const std::optional<std::string> chosen = co_await std::move(panel);
    // A project closed while the panel was open is not saved.
    if (!chosen || !editor) co_return std::nullopt;
    std::string location = withExtension(*chosen);
    save(*editor, location, exportSettings);
    co_return location;
}

QCoro::Task<std::optional<OpenedProject>> ProjectService::loadWithPanel(FilePanels& panels,
                                                                        EditorPreferences preferences,
                                                                        EditorServices services) {
    OpenPanelRequest request{"Open Zelvo Project", "orvana"};
    QCoro::Task<std::optional<std::string>> panel = panels.chooseOpenLocation(std::move(request));
    const std::optional<std::string> chosen = co_await std::move(panel);
    if (!chosen) co_return std::nullopt;
    LoadedProject loaded = load(*chosen, preferences, services);
    co_return OpenedProject{std::move(loaded.editorState), *chosen, loaded.exportResolution};
}

std::string ProjectService::proposedFileName(const QDateTime& localNow) {
    return "Zelvo " + localNow.toString(QStringLiteral("yyyy-MM-dd HH-mm")).toStdString() + kExtension;
}

}  // namespace zelvo
