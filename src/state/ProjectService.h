#pragma once
// Saves the open project as a project package and opens a package as a new editor state. No state
// of its own; `save` and `load` run to the end (media copying included), `saveInBackground` copies
// on a worker, the panel operations wait for their panel without blocking. Thread: main thread
// (`save` runs on any thread).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QDateTime>

#include "model/ExportSettings.h"
#include "state/MediaNotice.h"
#include "state/EditorState.h"
#include "state/FilePanels.h"

namespace zelvo {

class PrivateFolders;

struct LoadedProject {
    std::unique_ptr<EditorState> editorState;         // new, with preference persistence on
    std::optional<VideoResolution> exportResolution;  // as stored in the file
    std::vector<MediaNotice> media;                   // what is missing or read from outside the package
};

struct OpenedProject {
    std::unique_ptr<EditorState> editorState;
    std::string location;
    std::optional<VideoResolution> exportResolution;
    std::vector<MediaNotice> media;
};

class ProjectService {
public:
    ProjectService() = delete;

    // Writes the package at `to`, assembled beside it and put in its place only when complete: a
    // medium that exists but cannot be copied fails the save and leaves the old package as it was.
    // The editor's `heldMedia` are written back where they were and nothing of them is copied.
    // Throws Error.
    static void save(const EditorState& editorState, const std::string& to,
                     const std::optional<ExportSettings>& exportSettings);
    // The same, with the package written on a worker: the document is taken when it is called, so
    // later edits do not reach this save. `progress` receives the share of the media gone through
    // (0 to 1) on the main thread while the save is awaited. Throws Error when awaited.
    static QCoro::Task<> saveInBackground(const EditorState& editorState, std::string to,
                                          std::optional<ExportSettings> exportSettings,
                                          std::function<void(double)> progress = {});

    // Reads the package at `from` into a new editor state made with `preferences` and `services`,
    // its media re-linked to their copies; the user's stored preferences are not touched. Every
    // location goes through one check: a copy in the package, or a file in the program's own folders
    // (the takes of `folders`, the closing clips, the bundled resources), that opens as its field's
    // kind is used; a missing file keeps its location (missing music is dropped); a file outside is
    // held, never read, until the user agrees (`useOutsideMedia`); anything else is held as missing.
    // Each is named once in `media`. Throws ProjectError (no "project.json", or a media folder that
    // leads out of the package), the read error (a file past its size limit among them) or the
    // decoder's DecodingError.
    static LoadedProject load(const std::string& from, const EditorPreferences& preferences,
                              EditorServices services = {}, const PrivateFolders* folders = nullptr);
    // The same with the file read, decoded and checked on a worker: the main thread only makes the
    // editor state. Throws as `load` when awaited.
    static QCoro::Task<LoadedProject> loadInBackground(std::string from, const EditorPreferences& preferences,
                                                       EditorServices services = {},
                                                       const PrivateFolders* folders = nullptr);

    // Points every reference of the notice at `file` when that opens as the media each needs; the
    // next save copies it into the package. Otherwise nothing changes and the reason is returned.
    static std::optional<std::string> relinkMedia(EditorState& editorState, const MediaNotice& notice,
                                                  const std::filesystem::path& file);
    // The user agreed to the project's media outside its package: each file that opens as the media
    // its references need goes into them (and into the package at the next save) and its notice
    // goes; one that does not is told as missing instead, and its reason returned.
    static std::vector<std::string> useOutsideMedia(EditorState& editorState,
                                                    std::vector<MediaNotice>& notices);

    // Asks for a location, then saves there in the background; nothing when cancelled (or when the
    // editor state is gone by then). `panels` must outlive the call.
    static QCoro::Task<std::optional<std::string>> saveWithPanel(FilePanels& panels, EditorState& editorState,
                                                                 std::optional<ExportSettings> exportSettings,
                                                                 std::function<void(double)> progress = {});
    // Asks for a package, then loads it; nothing when cancelled.
    static QCoro::Task<std::optional<OpenedProject>> loadWithPanel(FilePanels& panels,
                                                                   EditorPreferences preferences,
                                                                   EditorServices services = {},
                                                                   const PrivateFolders* folders = nullptr);

    // The folders whose files are the program's own, which a document may name without asking: the
    // takes of `folders`, the copies of closing clips, the bundled resources.
    static std::vector<std::filesystem::path> ownMediaFolders(const EditorPreferences& preferences,
                                                              const PrivateFolders* folders);

    // "Zelvo " + local date and time "yyyy-MM-dd HH-mm" + ".orvana".
    static std::string proposedFileName(const QDateTime& localNow);
};

}  // namespace zelvo
