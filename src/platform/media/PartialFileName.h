#pragma once
// The name a movie or GIF takes beside its destination while it is written (".<name>.XXXXXX.part",
// see PartialFile), and the pattern by which the partial files of killed runs are swept.

#include "platform/core/LeftoverSweep.h"

#include <string_view>

namespace zelvo {

bool isPartialFileName(std::string_view name);

inline constexpr LeftoverPattern kPartialFileLeftover{LeftoverKind::file, isPartialFileName};

}  // namespace zelvo
