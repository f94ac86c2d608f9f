#include "state/ProjectService.h"

#include <sys/stat.h>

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

void writePackage(const ProjectDocument& document, const std::vector<HeldReference>& held,
                  const std::string& to, std::optional<VideoResolution> exportResolution,
                  const std::function<void(double)>& progress) {
    // Held locations are empty fields of the document: none of them is copied.
    struct Copied {
        std::filesystem::path path;
        ReferenceKind kind;
    };
    std::vector<Copied> copied;
    forEachReference(document, [&](const ReferenceSite& site, ReferenceKind kind, const std::string&,
                                   const std::optional<std::filesystem::path>& location) {
        if (location && isCopiedIntoPackage(site.field)) copied.push_back({*location, kind});
    });
    ProjectPackageWriter writer(to);
    if (progress) {
        std::vector<std::filesystem::path> paths;
        for (const auto& file : copied) paths.push_back(file.path);
        const std::uint64_t total = ProjectPackageWriter::mediaBytes(paths);
        writer.setProgress([&progress, total](std::uint64_t done) {
            progress(total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
        });
    }
    // Only a file that opens as its field's media goes in: a location is outside input too.
    for (const auto& file : copied)
        writer.copyMediaPath(file.path,
                             [kind = file.kind](const std::filesystem::path& f) { return opensAs(f, kind); });
    // The file names every held location where it was.
    ProjectDocument written = document;
    restoreHeld(written, held);
    writer.commit(projectFileOf(written, writer.mediaFiles(), exportResolution));
}

std::optional<VideoResolution> resolutionOf(const std::optional<ExportSettings>& exportSettings) {
    if (exportSettings) return exportSettings->resolution;
    return std::nullopt;
}

// Progress steps smaller than this are not worth a post to the main thread.
constexpr double kProgressStep = 0.01;

}  // namespace

void ProjectService::save(const EditorState& editor, const std::string& to,
                          const std::optional<ExportSettings>& exportSettings) {
    writePackage(editor.document(), editor.heldMedia(), to, resolutionOf(exportSettings), {});
}

QCoro::Task<> ProjectService::saveInBackground(const EditorState& editorState, std::string to,
                                               std::optional<ExportSettings> exportSettings,
                                               std::function<void(double)> progress) {
    // The document as it is now: edits made while the worker copies belong to the next save.
    ProjectDocument document = editorState.document();
    std::vector<HeldReference> held = editorState.heldMedia();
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
    QCoro::Task<bool> writing = runOnWorker([document = std::move(document), held = std::move(held),
                                             to = std::move(to), resolution, report = std::move(report)] {
        writePackage(document, held, to, resolution, report);
        return true;
    });
    co_await std::move(writing);
}

namespace {

// A package read and its references checked, before any editor state exists: what a worker hands
// back to the main thread.
struct ReadProject {
    ProjectFile file;
    std::vector<MediaNotice> notices;
    std::vector<HeldReference> held;
};

ReadProject readProject(const std::string& from, const std::vector<std::filesystem::path>& own) {
    ReadProject read{readProjectPackage(from), {}, {}};
    ProjectFile& file = read.file;
    const auto package = PackageFolder::open(from);
    if (!package) throw ProjectError(ProjectError::Code::missingProjectFile);
    const MediaLinks links(*package, file.mediaFiles);
    // A file without a music path takes the copy no other reference claims, as stored.
    std::optional<std::filesystem::path> unclaimedMusic;
    if (!file.holds("backgroundMusicPath")) unclaimedMusic = links.unclaimedMedia(file);

    forEachReference(file, [&](const ReferenceSite& site, ReferenceKind kind, const std::string& owner,
                               std::optional<std::filesystem::path>& location) {
        if (!location) return;
        if (auto copy = links.resolve(location); copy && opensAs(*copy, kind)) {
            location = copy;
            return;
        }
        const std::filesystem::path stored = *location;
        const auto hold = [&](MediaPlace place) {
            read.held.push_back({site, stored});
            location.reset();
            addMediaNotice(read.notices, place, stored, owner, site);
        };
        struct stat info {};
        if (!stored.is_absolute()) return hold(MediaPlace::missing);
        if (::lstat(stored.c_str(), &info) != 0) {
            // Nothing there to read: the location stays as stored, and the music goes.
            log("[ProjectService] Warning: media is missing: ", stored.filename().string());
            if (site.field == ReferenceField::backgroundMusic) location.reset();
            addMediaNotice(read.notices, MediaPlace::missing, stored, owner, site);
            return;
        }
        if (isInside(stored, own)) {
            if (opensAs(stored, kind)) return;
            return hold(MediaPlace::missing);
        }
        // Nothing of a file outside the package is read before the user agrees to it.
        log("[ProjectService] Warning: media lies outside the package: ", stored.filename().string());
        hold(S_ISREG(info.st_mode) ? MediaPlace::outside : MediaPlace::missing);
    });
    if (unclaimedMusic && opensAs(*unclaimedMusic, ReferenceKind::sound))
        file.backgroundMusicURL = unclaimedMusic;
    return read;
}

LoadedProject install(ReadProject read, const std::string& from, const EditorPreferences& preferences,
                      EditorServices services) {
    // Nothing reaches the stored preferences while the project's settings go in.
    auto editor = std::make_unique<EditorState>(preferences, services);
    editor->setSuppressPreferencePersistence(true);
    ProjectDocument document = documentOf(read.file, editor->document());
    // The camera is shown as the bubble at the cursor, so its layer must not be hidden.
    if (document.cursorSettings.cameraCursorEnabled)
        for (auto& layer : document.layers)
            if (layer.source.type == CapturedSourceType::camera) layer.isVisible = true;
    document.originalRecordingResolution = usable(document.originalRecordingResolution);
    editor->setDocument(std::move(document));
    editor->setHeldMedia(std::move(read.held));
    log("[ProjectService] Loaded project from ", std::filesystem::path(from).filename().string());
    editor->setSuppressPreferencePersistence(false);
    return {std::move(editor), usable(read.file.exportResolution), std::move(read.notices)};
}

// Puts `file` into the field at `site` through the editor's setters, without storing anything as
// the user's preferences: the file belongs to this project only.
void setReference(EditorState& editor, const ReferenceSite& site, const std::filesystem::path& file) {
    const bool suppressed = editor.suppressPreferencePersistence();
    editor.setSuppressPreferencePersistence(true);
    switch (site.field) {
        case ReferenceField::layer: {
            std::vector<VideoLayer> layers = editor.layers();
            for (VideoLayer& layer : layers)
                if (layer.id == site.holder) layer.source.fileURL = file;
            editor.setLayers(std::move(layers));
            break;
        }
        case ReferenceField::track: {
            std::vector<Track> tracks = editor.timeline().tracks();
            for (Track& track : tracks)
                if (track.id == site.holder) track.sourceURL = file;
            editor.timeline().setTracks(std::move(tracks));
            break;
        }
        case ReferenceField::backgroundMusic:
            editor.setBackgroundMusicURL(file);
            break;
        case ReferenceField::backgroundImage: {
            BackgroundSettings background = editor.background();
            background.imageURL = file;
            editor.setBackground(std::move(background));
            break;
        }
        case ReferenceField::logo:
            if (std::optional<LogoOverlay> logo = editor.logoOverlay()) {
                logo->imageURL = file;
                editor.setLogoOverlay(std::move(logo));
            }
            break;
        case ReferenceField::openingSlide: {
            ThumbnailSettings slide = editor.thumbnailSettings();
            slide.videoURL = file;
            editor.setThumbnailSettings(std::move(slide));
            break;
        }
        case ReferenceField::closer: {
            CloserSettings closer = editor.closerSettings();
            closer.videoURL = file;
            editor.setCloserSettings(std::move(closer));
            break;
        }
    }
    editor.setSuppressPreferencePersistence(suppressed);
}

// Why `file` cannot take the use, or nothing; nothing either when the use's field is gone.
std::optional<std::string> refusalFor(const ProjectDocument& document, const MediaNotice::Use& use,
                                      const std::filesystem::path& file) {
    const std::optional<ReferenceKind> kind = kindAt(document, use.site);
    if (kind && !opensAs(file, *kind)) return notMediaOfKindText(file, *kind, use.owner);
    return std::nullopt;
}

// Points the uses at `file` and lets go of what was held for them.
void link(EditorState& editor, const std::vector<MediaNotice::Use>& uses, const std::filesystem::path& file) {
    std::vector<HeldReference> held = editor.heldMedia();
    bool sound = false;
    for (const MediaNotice::Use& use : uses) {
        std::erase_if(held, [&](const HeldReference& h) { return h.site == use.site; });
        setReference(editor, use.site, file);
        sound = sound || use.site.field == ReferenceField::track ||
                use.site.field == ReferenceField::backgroundMusic;
    }
    editor.setHeldMedia(std::move(held));
    // The players were made without this file.
    if (sound) editor.playback().buildAudioPlayers();
    log("[ProjectService] Linked media to ", file.filename().string());
}

}  // namespace

std::vector<std::filesystem::path> ProjectService::ownMediaFolders(const EditorPreferences& preferences,
                                                                   const PrivateFolders* folders) {
    std::vector<std::filesystem::path> own =
        folders ? folders->takeFolders() : std::vector<std::filesystem::path>();
    own.push_back(preferences.closerClipFolder());
    own.push_back(preferences.bundle().folder());
    return own;
}

LoadedProject ProjectService::load(const std::string& from, const EditorPreferences& preferences,
                                   EditorServices services, const PrivateFolders* folders) {
    return install(readProject(from, ProjectService::ownMediaFolders(preferences, folders)), from,
                   preferences, services);
}

QCoro::Task<LoadedProject> ProjectService::loadInBackground(std::string from,
                                                            const EditorPreferences& preferences,
                                                            EditorServices services,
                                                            const PrivateFolders* folders) {
    QCoro::Task<ReadProject> reading =
        runOnWorker([from, own = ProjectService::ownMediaFolders(preferences, folders)] {
            return readProject(from, own);
        });
    ReadProject read = co_await std::move(reading);
    co_return install(std::move(read), from, preferences, services);
}

std::optional<std::string> ProjectService::relinkMedia(EditorState& editorState, const MediaNotice& notice,
                                                       const std::filesystem::path& file) {
    const ProjectDocument document = editorState.document();
    std::vector<MediaNotice::Use> uses;
    for (const MediaNotice::Use& use : notice.uses) {
        if (!kindAt(document, use.site)) continue;
        if (auto refused = refusalFor(document, use, file)) return refused;
        uses.push_back(use);
    }
    if (uses.empty()) {
        const std::vector<std::string> owners = notice.owners();
        return "\u201c" + (owners.empty() ? notice.file.filename().string() : owners.front()) +
               "\u201d is no longer in the project.";
    }
    link(editorState, uses, file);
    return std::nullopt;
}

std::vector<std::string> ProjectService::useOutsideMedia(EditorState& editorState,
                                                         std::vector<MediaNotice>& notices) {
    std::vector<std::string> refusals;
    const ProjectDocument document = editorState.document();
    for (auto it = notices.begin(); it != notices.end();) {
        if (it->place != MediaPlace::outside || it->ofStylePreset) {
            ++it;
            continue;
        }
        // Each use takes the file when it is media of that use's kind; the others are left to locate.
        std::vector<MediaNotice::Use> taken, refused;
        for (const MediaNotice::Use& use : it->uses) {
            if (auto why = refusalFor(document, use, it->file)) {
                refusals.push_back(*why);
                refused.push_back(use);
            } else {
                taken.push_back(use);
            }
        }
        if (!taken.empty()) link(editorState, taken, it->file);
        if (refused.empty()) {
            it = notices.erase(it);
            continue;
        }
        it->place = MediaPlace::missing;
        it->uses = std::move(refused);
        ++it;
    }
    return refusals;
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
    QCoro::Task<LoadedProject> loading = loadInBackground(*chosen, preferences, services, folders);
    LoadedProject loaded = co_await std::move(loading);
    co_return OpenedProject{std::move(loaded.editorState), *chosen, loaded.exportResolution, std::move(loaded.media)};
}

std::string ProjectService::proposedFileName(const QDateTime& localNow) {
    return "Zelvo " + localNow.toString(QStringLiteral("yyyy-MM-dd HH-mm")).toStdString() + kExtension;
}

}  // namespace zelvo
