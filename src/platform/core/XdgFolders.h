#pragma once
// The XDG base folders of the user. A variable that is unset, empty or relative is ignored, as
// the XDG rules say, and the home-relative default is used. Usable on any thread.

#include <filesystem>

namespace zelvo {

enum class XdgFolder {
    config,  // $XDG_CONFIG_HOME, ~/.config
    data,    // $XDG_DATA_HOME, ~/.local/share
    cache,   // $XDG_CACHE_HOME, ~/.cache
    state,   // $XDG_STATE_HOME, ~/.local/state
};

std::filesystem::path xdgFolder(XdgFolder folder);

}  // namespace zelvo
