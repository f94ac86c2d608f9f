#pragma once
// Dotted version numbers ("1.10.2", "2.0-beta") compared piece by piece. Usable on any thread.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelvo {

// The numbers of a version: split at ".", empty pieces dropped; each piece gives its leading integer
// (an optional sign, then digits), and a piece without one counts as 0 in its place, so "1.10-beta"
// reads as 1, 10 and "1.x.3" as 1, 0, 3.
std::vector<std::int64_t> versionNumbers(std::string_view version);

// True when `first` is lower than `second`; missing trailing pieces count as 0.
bool compareSemver(std::string_view first, std::string_view second);

}  // namespace zelvo
