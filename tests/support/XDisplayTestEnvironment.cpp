// For screenshot and display test programs: the real X server when DISPLAY names one, chosen before
// the shared test main falls back to the offscreen platform; a platform the environment already
// chose is kept. Listed among a test program's sources, since nothing refers to it by name.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kOnX = [] {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') setenv("QT_QPA_PLATFORM", "xcb", /*overwrite=*/0);
    return true;
}();

}  // namespace
