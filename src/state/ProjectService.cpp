#include "state/ProjectService.h"

#include <sys/stat.h>

#include <filesystem>

#include <QPointer>

#include "documents/ProjectPackage.h"
#include "platform/core/Log.h"

namespace zelvo {
namespace {

constexpr const char* kExtension = ".orvana";

// A plain path for a stored location: a file URL's path, or an absolute path as it stands.
std::optional<std::string> plainPath(const std::optional<std::string>& location) {
    if (!location) return std::nullopt;
    if (auto path = pathFromFileUrl(*location)) return path;
    if (!location->empty() && location->front() == '/') return location;
    return std::nullopt;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A size that nothing can draw or encode (from a damaged or hand-edited file) counts as none.
std::optional<VideoResolution> usable(const std::optional<VideoResolution>& resolution) {
    if (resolution && resolution->width > 0 && resolution->height > 0) return resolution;
    return std::nullopt;
}

// The editor state owns its timeline alone, so the one read from the file moves over property by
// property; the event lists are shared, not copied.
std::unique_ptr<Timeline> adoptTimeline(const Timeline& read) {
    auto timeline = std::make_unique<Timeline>(read.duration());
    timeline->setTracks(read.tracks());
    timeline->setPlayhead(read.playhead());
    timeline->setInPoint(read.inPoint());
    timeline->setOutPoint(read.outPoint());
    timeline->setMarkers(read.markers());
    timeline->setCursorEvents(read.sharedCursorEvents());
    timeline->setKeyEvents(read.sharedKeyEvents());
    timeline->setDrawingStrokes(read.drawingStrokes());
    timeline->setTouchGestures(read.touchGestures());
    return timeline;
}

std::string withExtension(std::string location) {
    while (location.size() > 1 && location.back() == '/') location.pop_back();
    if (!location.ends_with(kExtension)) location += kExtension;
    return location;
}

}  // namespace

void ProjectService::save(const EditorState& editor, const std::string& to,
                          const std::optional<ExportSettings>& exportSettings) {
    ProjectPackageWriter writer(to);
    for (const auto& layer : editor.layers()) writer.copyMediaUrl(layer.source.fileURL);
    for (const auto& track : editor.timeline().tracks()) writer.copyMediaUrl(track.sourceURL);
    writer.copyMediaUrl(editor.backgroundMusicURL());
    writer.copyMediaUrl(editor.background().imageURL);
    if (editor.logoOverlay()) writer.copyMediaUrl(editor.logoOverlay()->imageURL);

    ProjectFile file;
    file.version = ProjectFile::currentVersion;
    file.layers = editor.layers();
    // The editor's own timeline, lent for the write (not owned by the record).
    file.timeline = std::shared_ptr<Timeline>(std::shared_ptr<Timeline>(), &editor.timeline());
    file.background = editor.background();
    file.cursorSettings = editor.cursorSettings();
    file.animationSettings = editor.animationSettings();
    file.audioSettings = editor.audioSettings();
    file.transcriptionSegments = editor.transcriptionSegments();
    file.logoOverlay = editor.logoOverlay();
    file.backgroundMusicVolume = editor.backgroundMusicVolume();
    file.mediaFiles = writer.mediaFiles();
    if (exportSettings) file.exportResolution = exportSettings->resolution;
    file.originalRecordingResolution = editor.originalRecordingResolution();
    file.viewKeyframes = editor.viewKeyframes();
    file.thumbnailSettings = editor.thumbnailSettings();
    file.closerSettings = editor.closerSettings();
    file.keyboardOverlaySettings = editor.keyboardOverlaySettings();
    file.touchSettings = editor.touchSettings();
    file.backgroundMusicTrimStart = editor.backgroundMusicTrimStart();
    file.backgroundMusicTrimEnd = editor.backgroundMusicTrimEnd();
    file.showCaptions = editor.showCaptions();
    file.backgroundMusicPath = plainPath(editor.backgroundMusicURL());
    writer.commit(file);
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

    std::vector<VideoLayer> layers = file.layers;
    for (auto& layer : layers)
        if (auto found = links.resolve(layer.source.fileURL)) layer.source.fileURL = found;
    editor->setLayers(std::move(layers));

    auto timeline = adoptTimeline(*file.timeline);
    std::vector<Track> tracks = timeline->tracks();
    for (auto& track : tracks)
        if (auto found = links.resolve(track.sourceURL)) track.sourceURL = found;
    timeline->setTracks(std::move(tracks));
    editor->setTimeline(std::move(timeline));

    BackgroundSettings background = file.background;
    if (auto found = links.resolve(background.imageURL)) background.imageURL = found;
    editor->setBackground(std::move(background));

    editor->setCursorSettings(file.cursorSettings);
    if (editor->cursorSettings().cameraCursorEnabled) {
        // The camera is shown as the bubble at the cursor, so its layer must not be hidden.
        std::vector<VideoLayer> shown = editor->layers();
        bool changed = false;
        for (auto& layer : shown)
            if (layer.source.type == CapturedSourceType::camera && !layer.isVisible) {
                layer.isVisible = true;
                changed = true;
            }
        if (changed) editor->setLayers(std::move(shown));
    }
    editor->setAnimationSettings(file.animationSettings);
    editor->setAudioSettings(file.audioSettings);
    editor->setTranscriptionSegments(file.transcriptionSegments);
    editor->setBackgroundMusicVolume(file.backgroundMusicVolume);

    if (file.logoOverlay) {
        LogoOverlay logo = *file.logoOverlay;
        if (auto found = links.resolve(logo.imageURL)) logo.imageURL = found;
        editor->setLogoOverlay(std::move(logo));
    }

    if (file.backgroundMusicPath) {
        const std::string& stored = *file.backgroundMusicPath;
        std::optional<std::string> music;
        if (!stored.empty() && stored.front() == '/') music = links.resolve(fileUrlFromPath(stored));
        // Music that never reached the package but is still where it was stays, as layers do.
        if (!music && !stored.empty() && stored.front() == '/' && isRegularFile(stored))
            music = fileUrlFromPath(stored);
        if (music) editor->setBackgroundMusicURL(std::move(music));
    } else if (auto unclaimed = links.unclaimedMedia(file)) {
        editor->setBackgroundMusicURL(std::move(unclaimed));
    }

    editor->setViewKeyframes(file.viewKeyframes);
    if (file.thumbnailSettings) editor->setThumbnailSettings(*file.thumbnailSettings);
    if (file.closerSettings) editor->setCloserSettings(*file.closerSettings);
    if (file.keyboardOverlaySettings) editor->setKeyboardOverlaySettings(*file.keyboardOverlaySettings);
    if (file.touchSettings) editor->setTouchSettings(*file.touchSettings);
    // Also when the file has neither opening slide nor closer: the generated track follows the
    // settings the editor now holds, not the one stored with the timeline.
    editor->syncOverlaysTrack();

    editor->setBackgroundMusicTrimStart(file.backgroundMusicTrimStart);
    editor->setBackgroundMusicTrimEnd(file.backgroundMusicTrimEnd);
    editor->setShowCaptions(file.showCaptions);
    editor->setOriginalRecordingResolution(usable(file.originalRecordingResolution));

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
