#pragma once
// The document one export reads, copied once on the main thread when the export starts, so that
// edits made while it runs never reach the movie, with what the export needs besides. Filled from
// the editor state (state's `exportSnapshot`). Plain values: handed to the export's worker thread
// and only read there.

#include "model/ProjectDocument.h"
#include "model/VideoContentKind.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zelvo {

class UserDefaults;

struct ExportSnapshot : ProjectDocument {
    double editorCanvasHeight = 1080;             // reference height for corner radii
    std::optional<std::filesystem::path> bundledCloserURL;  // the application's closing movie, if installed

    // The preference "videoContentKind" (storedVideoContentKind() reads it).
    VideoContentKind contentKind = VideoContentKind::none;
};

// The content kind kept in the user's preferences; `none` when absent or unknown.
VideoContentKind storedVideoContentKind(const UserDefaults& defaults);

}  // namespace zelvo
