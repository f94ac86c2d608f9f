#include "state/ProjectService.h"

#include <algorithm>
#include <filesystem>

#include <QPointer>

#include "capture/WorkerTask.h"
#include "documents/ProjectPackage.h"
#include "platform/core/MainThread.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFolders.h"
#include "state/MediaKind.h"

namespace zelvo {
namespace {

constexpr const char* kExtension = ".orvana";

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

struct MediaLocation {
    std::filesystem::path path;
    MediaKind kind;
};

// Every location field whose file goes into the package, in the order they are copied.
std::vector<MediaLocation> mediaLocations(const ProjectDocument& document) {
    std::vector<MediaLocation> locations;
    const auto add = [&](const std::optional<std::filesystem::path>& location, MediaKind kind) {
        if (location) locations.push_back({*location, kind});
    };
    for (const auto& layer : document.layers) add(layer.source.fileURL, MediaKind::movie);
    for (const auto& track : document.timeline.tracks) add(track.sourceURL, MediaKind::sound);
    add(document.backgroundMusicURL, MediaKind::sound);
    add(document.background.imageURL, MediaKind::image);
    if (document.logoOverlay) add(document.logoOverlay->imageURL, MediaKind::image);
    return locations;
}

void writePackage(const ProjectDocument& document, const std::vector<std::filesystem::path>& keptOutside,
                  const std::string& to, std::optional<VideoResolution> exportResolution,
                  const std::function<void(double)>& progress) {
    std::vector<MediaLocation> locations = mediaLocations(document);
    // Left where they are until the user agrees to copy them in; the file names them by path.
    std::erase_if(locations, [&](const MediaLocation& location) {
        return std::find(keptOutside.begin(), keptOutside.end(), location.path) != keptOutside.end();
    });
    ProjectPackageWriter writer(to);
    if (progress) {
        std::vector<std::filesystem::path> paths;
        for (const auto& location : locations) paths.push_back(location.path);
        const std::uint64_t total = ProjectPackageWriter::mediaBytes(paths);
        writer.setProgress([&progress, total](std::uint64_t done) {
            progress(total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
        });
    }
    // Only a file that opens as its field's media goes in: a location is outside input too.
    for (const auto& location : locations)
        writer.copyMediaPath(location.path,
                             [kind = location.kind](const std::filesystem::path& file) { return opensAs(file, kind); });
    writer.commit(projectFileOf(document, writer.mediaFiles(), exportResolution));
}

std::optional<VideoResolution> resolutionOf(const std::optional<ExportSettings>& exportSettings) {
    if (exportSettings) return exportSettings->resolution;
    return std::nullopt;
}

// Whether `location` lies in one of `folders`, taken as written.
bool isInside(const std::filesystem::path& location, const std::vector<std::filesystem::path>& folders) {
    const std::filesystem::path normal = location.lexically_normal();
    return std::any_of(folders.begin(), folders.end(), [&](const std::filesystem::path& folder) {
        if (folder.empty()) return false;
        const std::filesystem::path relative = normal.lexically_relative(folder.lexically_normal());
        return !relative.empty() && *relative.begin() != "..";
    });
}

// Progress steps smaller than this are not worth a post to the main thread.
constexpr double kProgressStep = 0.01;

}  // namespace

void ProjectService::save(const EditorState& editor, const std::string& to,
                          const std::optional<ExportSettings>& exportSettings) {
    writePackage(editor.document(), editor.mediaKeptOutside(), to, resolutionOf(exportSettings), {});
}

QCoro::Task<> ProjectService::saveInBackground(const EditorState& editorState, std::string to,
                                               std::optional<ExportSettings> exportSettings,
                                               std::function<void(double)> progress) {
    // The document as it is now: edits made while the worker copies belong to the next save.
    ProjectDocument document = editorState.document();
    std::vector<std::filesystem::path> keptOutside = editorState.mediaKeptOutside();
    const std::optional<VideoResolution> resolution = resolutionOf(exportSettings);
    // Progress reaches the main thread only while this save is awaited.
    auto alive = std::make_shared<const int>(0);
    std::function<void(double)> report;
    if (progress) {
        report = [token = std::weak_ptr<const void>(alive), progress, last = -1.0](double fraction) mutable {
            if (fraction < 1.0 && fraction - last < kProgressStep) return;
            last = fraction;
            postToMainThread(token, [progress, fraction] { progress(fraction); });
        };
    }
    QCoro::Task<bool> writing = runOnWorker(
        [document = std::move(document), keptOutside = std::move(keptOutside), to = std::move(to), resolution,
         report = std::move(report)] {
            writePackage(document, keptOutside, to, resolution, report);
            return true;
        });
    co_await std::move(writing);
}

LoadedProject ProjectService::load(const std::string& from, const EditorPreferences& preferences,
                                   EditorServices services, const PrivateFolders* folders) {
    const std::vector<std::filesystem::path> ownFolders =
        folders ? folders->takeFolders() : std::vector<std::filesystem::path>();
    const ProjectFile file = readProjectPackage(from);
    const auto package = PackageFolder::open(from);
    if (!package) throw ProjectError(ProjectError::Code::missingProjectFile);
    const MediaLinks links(*package, file.mediaFiles);

    // Nothing reaches the stored preferences while the project's settings go in.
    auto editor = std::make_unique<EditorState>(preferences, services);
    editor->setSuppressPreferencePersistence(true);

    ProjectDocument document = documentOf(file, editor->document());
    // A location is linked to its copy, or else to the file it names, only when that opens as the
    // media its field needs; otherwise it names the copy that is missing, so that neither the
    // editor, the export nor a save ever reads the file a received project pointed at.
    const std::string mediaFolder = package->path() + "/media";
    std::vector<MediaNotice> notices;
    std::vector<std::filesystem::path> keptOutside;
    auto linked = [&](const std::optional<std::filesystem::path>& location, MediaKind kind, std::string owner,
                      std::optional<Uuid> layerID) -> std::optional<std::filesystem::path> {
        if (!location) return std::nullopt;
        if (auto found = links.resolve(location); found && opensAs(*found, kind)) return found;
        if (opensAs(*location, kind)) {
            // The program's own takes are copied in at the next save as for a new recording.
            if (isInside(*location, ownFolders)) return location;
            log("[ProjectService] Warning: media is read from outside the package: ", location->filename().string());
            notices.push_back({MediaPlace::outside, std::move(owner), *location, layerID});
            if (std::find(keptOutside.begin(), keptOutside.end(), *location) == keptOutside.end())
                keptOutside.push_back(*location);
            return location;
        }
        log("[ProjectService] Warning: media is missing or not of its kind: ", location->filename().string());
        notices.push_back({MediaPlace::missing, std::move(owner), location->filename(), layerID});
        return unresolvedLocation(mediaFolder, *location);
    };
    auto relink = [&](std::optional<std::filesystem::path>& location, MediaKind kind, std::string owner,
                      std::optional<Uuid> layerID = std::nullopt) {
        location = linked(location, kind, std::move(owner), layerID);
    };
    for (auto& layer : document.layers) relink(layer.source.fileURL, MediaKind::movie, layer.name, layer.id);
    // A video track names the layer's movie, which need not hold sound.
    for (auto& track : document.timeline.tracks)
        relink(track.sourceURL, track.isVideo() ? MediaKind::movie : MediaKind::sound, track.name);
    relink(document.background.imageURL, MediaKind::image, "Background Image");
    if (file.holds("logoOverlay") && document.logoOverlay) relink(document.logoOverlay->imageURL, MediaKind::image, "Logo");
    // The camera is shown as the bubble at the cursor, so its layer must not be hidden.
    if (document.cursorSettings.cameraCursorEnabled)
        for (auto& layer : document.layers)
            if (layer.source.type == CapturedSourceType::camera) layer.isVisible = true;

    if (file.holds("backgroundMusicPath")) {
        relink(document.backgroundMusicURL, MediaKind::sound, "Background Music");
    } else {
        document.backgroundMusicURL = links.unclaimedMedia(file);
        if (document.backgroundMusicURL && !opensAs(*document.backgroundMusicURL, MediaKind::sound))
            document.backgroundMusicURL.reset();
    }
    document.originalRecordingResolution = usable(document.originalRecordingResolution);
    editor->setDocument(std::move(document));
    editor->setMediaKeptOutside(std::move(keptOutside));

    log("[ProjectService] Loaded project from ", std::filesystem::path(from).filename().string());
    editor->setSuppressPreferencePersistence(false);
    return {std::move(editor), usable(file.exportResolution), std::move(notices)};
}

std::optional<std::string> ProjectService::relinkLayerMedia(EditorState& editorState, const MediaNotice& notice,
                                                           const std::filesystem::path& file) {
    if (!notice.layerID) return "Only a layer's movie can be located here.";
    if (!opensAs(file, MediaKind::movie))
        return "\u201c" + file.filename().string() + "\u201d is not a movie Zelvo can play. Choose the movie of \u201c" +
               notice.owner + "\u201d.";
    std::vector<VideoLayer> layers = editorState.layers();
    for (VideoLayer& layer : layers) {
        if (layer.id != *notice.layerID) continue;
        layer.source.fileURL = file;
        editorState.setLayers(std::move(layers));
        log("[ProjectService] Re-linked ", notice.owner, " to ", file.filename().string());
        return std::nullopt;
    }
    return "The layer \u201c" + notice.owner + "\u201d is no longer in the project.";
}

QCoro::Task<std::optional<std::string>> ProjectService::saveWithPanel(FilePanels& panels,
                                                                      EditorState& editorState,
                                                                      std::optional<ExportSettings> exportSettings,
                                                                      std::function<void(double)> progress) {
    const QPointer<EditorState> editor(&editorState);
    // Named, not temporaries inside the co_await: GCC 12 destroys such temporaries twice.
    SavePanelRequest request{"Save Zelvo Project", proposedFileName(QDateTime::currentDateTime()), "orvana",
                             true};
    QCoro::Task<std::optional<std::string>> panel = panels.chooseSaveLocation(std::move(request));
    const std::optional<std::string> chosen = co_await std::move(panel);
    // A project closed while the panel was open is not saved.
    if (!chosen || !editor) co_return std::nullopt;
    std::string location = withExtension(*chosen);
    QCoro::Task<> saving = saveInBackground(*editor, location, std::move(exportSettings), std::move(progress));
    co_await std::move(saving);
    co_return location;
}

QCoro::Task<std::optional<OpenedProject>> ProjectService::loadWithPanel(FilePanels& panels,
                                                                        EditorPreferences preferences,
                                                                        EditorServices services,
                                                                        const PrivateFolders* folders) {
    OpenPanelRequest request{"Open Zelvo Project", "orvana"};
    QCoro::Task<std::optional<std::string>> panel = panels.chooseOpenLocation(std::move(request));
    const std::optional<std::string> chosen = co_await std::move(panel);
    if (!chosen) co_return std::nullopt;
    LoadedProject loaded = load(*chosen, preferences, services, folders);
    co_return OpenedProject{std::move(loaded.editorState), *chosen, loaded.exportResolution, std::move(loaded.media)};
}

std::string ProjectService::proposedFileName(const QDateTime& localNow) {
    return "Zelvo " + localNow.toString(QStringLiteral("yyyy-MM-dd HH-mm")).toStdString() + kExtension;
}

}  // namespace zelvo
