#include "state/AppPhase.h"

#include <array>
#include <string_view>

namespace zelvo {

std::string AppPhase::toString() const {
    static constexpr std::array<std::string_view, 7> names{
        "countdown", "setup", "recording", "editing", "exporting", "instantSetup", "instantResult"};
    std::string name(names[static_cast<std::size_t>(kind)]);
    if (kind == Kind::countdown) name += "(" + std::to_string(seconds) + ")";
    return name;
}

}  // namespace zelvo
