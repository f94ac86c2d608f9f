#pragma once
// The name a movie or GIF takes beside its destination while it is written (".<name>.XXXXXX.part",
// see PartialFile), and the pattern by which the partial files of killed runs are swept.

#include "platform/core/LeftoverSweep.h"

#include <filesystem>
#include <string_view>

namespace zelvo {

bool isPartialFileName(std::string_view name);

inline constexpr LeftoverPattern kPartialFileLeftover{LeftoverKind::file, isPartialFileName};

// Gives the partial file of a killed run its destination's name and the permissions a finished
// file gets, so a restored file is like one its writer finished. Never follows a symbolic link.
bool restorePartialFile(const std::filesystem::path& partial, const std::filesystem::path& destination);

}  // namespace zelvo
