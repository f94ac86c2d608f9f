#pragma once
// Exports the look of the open editor as a style-preset package, imports a package (its media
// unpacked into the application's own preset folder) and applies a preset to the open project and
// as the user's defaults. No state of its own. Thread: main thread.

#include <filesystem>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "documents/StylePreset.h"
#include "model/ExportSettings.h"
#include "platform/core/PrivateFolders.h"
#include "state/EditorState.h"
#include "state/FilePanels.h"
#include "state/MediaNotice.h"

namespace zelvo {

// A preset read from its package, its media unpacked: the files it names outside its package are
// held out of it (their fields empty) until the user agrees to them.
struct ImportedStylePreset {
    StylePreset preset;
    std::vector<HeldReference> held;
    std::vector<MediaNotice> notices;  // one for each held file, with its folder
};

class StylePresetService {
public:
    StylePresetService() = delete;

    // Writes the package at `to`, assembled beside it and put in its place only when complete. A
    // medium that is missing or cannot be copied is logged and left out. Throws Error.
    static void exportPreset(const EditorState& editorState, const std::string& to,
                             const std::optional<ExportSettings>& exportSettings);
    // The preset as captured from the editor, with the stored Instant camera preferences.
    static StylePreset capturePreset(const EditorState& editorState,
                                     const std::optional<ExportSettings>& exportSettings,
                                     const std::string& packageLocation, MediaMap mediaFiles);

    // Reads the package at `from` and copies its media into a new folder under
    // `stylePresetsDirectory`; the locations of media it carries then name those copies (when they
    // open as their field's kind). A location outside the package keeps its recorded place: a file
    // that is not there is left as recorded, one that is (outside the program's own folders) is held
    // and named in a notice, and nothing of it is read. Any thread. Throws StylePresetError, the read
    // or decoding error (a file past its size limit among them), or the error of making the folder.
    static ImportedStylePreset importPreset(const std::string& from, const PrivateFolders& folders,
                                            const std::vector<std::filesystem::path>& ownFolders = {});
    // The held files the user agreed to, each put back into the preset when it opens as its field's
    // kind; the reasons for those that do not.
    static std::vector<std::string> useHeldMedia(ImportedStylePreset& imported);

    static QCoro::Task<std::optional<std::string>> exportWithPanel(
        FilePanels& panels, EditorState& editorState, std::optional<ExportSettings> exportSettings);
    // The panel, then `importPreset` on a worker.
    static QCoro::Task<std::optional<ImportedStylePreset>> importWithPanel(
        FilePanels& panels, const PrivateFolders& folders,
        std::vector<std::filesystem::path> ownFolders = {});
    static QCoro::Task<ImportedStylePreset> importInBackground(
        std::string from, const PrivateFolders& folders, std::vector<std::filesystem::path> ownFolders = {});

    // With `applyToCurrent`: one undo step, then the style through the editor's ordinary setters, the
    // preset's export resolution into `exportSettings` (preset `custom`), and the camera and screen
    // looks onto the layers. In every case the preset becomes the stored defaults.
    static void apply(const StylePreset& preset, EditorState& to, ExportSettings& exportSettings,
                      bool applyToCurrent);

    // The application-support folder's "StylePresets", made when missing.
    static std::filesystem::path stylePresetsDirectory(
        const PrivateFolders& folders);
};

}  // namespace zelvo
