#pragma once
// The floating window that plays an imported movie while it is "recorded", paused and resumed with
// the take. Thread: main thread.

#include "platform/core/Geometry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zelvo {

class ImportedVideoPlayer {
public:
    virtual ~ImportedVideoPlayer() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Takes the window off the screen; the player plays no more.
    virtual void close() = 0;
};

struct ImportedVideoWindowRequest {
    std::filesystem::path movie;  // the chosen file, not the session's copy
    Size contentSize;             // points
    std::string title;
};

// Opens the window, centred, in front, playing from the start.
using ImportedVideoPlayerFactory =
    std::function<std::unique_ptr<ImportedVideoPlayer>(const ImportedVideoWindowRequest&)>;

}  // namespace zelvo
