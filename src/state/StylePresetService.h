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

namespace zelvo {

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
    // `stylePresetsDirectory`; the preset's media locations then name those copies. Throws
    // StylePresetError, the read or decoding error, or the error of making the folder.
    static StylePreset importPreset(const std::string& from,
                                    const PrivateFolders& folders);

    static QCoro::Task<std::optional<std::string>> exportWithPanel(
        FilePanels& panels, EditorState& editorState, std::optional<ExportSettings> exportSettings);
    static QCoro::Task<std::optional<StylePreset>> importWithPanel(
        FilePanels& panels, const PrivateFolders& folders);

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
