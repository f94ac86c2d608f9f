#include "editor/canvas/ClickSounds.h"

#include "compositor/CursorRenderer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zelvo::editor {

namespace {

constexpr double kSoundWindow = 0.05;
// A playback tick is at most this late for the click it passed over to still sound.
constexpr double kLongestTick = 0.25;

}  // namespace

std::optional<std::string_view> clickSystemSound(std::string_view title) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kSounds{{
        {"Click", "Tink"},
        {"Clack", "Pop"},
        {"Pop", "Blow"},
        {"Soft Click", "Morse"},
    }};
    for (const auto& [name, sound] : kSounds)
        if (name == title) return sound;
    return std::nullopt;
}

bool cursorShownAt(std::span<const CursorEvent> events, const CursorSettings& settings, double playhead) {
    if (!settings.isVisible) return false;
    const auto index = lastIndexAtOrBefore(events, playhead);
    if (!index) return false;
    return !settings.hideIfNotMoving ||
           cursorShownWhileResting(events, *index, playhead, settings.hideIfNotMovingTimeout);
}

std::optional<std::string_view> ClickSoundTracker::playheadChanged(std::span<const CursorEvent> events,
                                                                   const CursorSettings& settings,
                                                                   double playhead,
                                                                   std::optional<double> previous,
                                                                   bool playing) {
    if (settings.clickSound == "None") return std::nullopt;
    if (!cursorShownAt(events, settings, playhead)) return std::nullopt;
    double window = kSoundWindow;
    if (playing && previous && *previous < playhead && playhead - *previous <= kLongestTick)
        window = std::max(window, playhead - *previous);
    const CursorEvent* click = lastClick(events, playhead, window);
    if (!click) return std::nullopt;
    if (lastPlayedClickID_ && *lastPlayedClickID_ == click->id) return std::nullopt;
    lastPlayedClickID_ = click->id;
    return clickSystemSound(settings.clickSound);
}

}  // namespace zelvo::editor
