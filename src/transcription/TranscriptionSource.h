#pragma once
// The sound a transcription hears: the first voice track's file, else the movie of the first layer
// that has one. Thread: main thread.

#include <filesystem>
#include <optional>

namespace zelvo {

class EditorState;

std::optional<std::filesystem::path> transcriptionSource(const EditorState& editor);

}  // namespace zelvo
