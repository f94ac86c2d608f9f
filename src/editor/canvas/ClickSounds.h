#pragma once
// When the playhead reaches a recorded click, the click sound of the cursor settings plays once:
// the latest click at or before the playhead and no older than 0.05 s sounds, unless it was the last
// one that sounded. While playing forward, a tick that lands later than that still sounds the click
// it passed over. Pure state; main thread.

#include "model/CursorEvent.h"
#include "model/CursorSettings.h"

#include <optional>
#include <span>
#include <string_view>

namespace zelvo::editor {

// The system sound of a click-sound title ("Click" → "Tink", ...); none for "None" and unknown titles.
std::optional<std::string_view> clickSystemSound(std::string_view title);

// Whether the overlay shows a cursor at `playhead` (visible, an event at or before it, not hidden
// after resting); no cursor, no sound.
bool cursorShownAt(std::span<const CursorEvent> events, const CursorSettings& settings, double playhead);

class ClickSoundTracker {
public:
    // The sound to play for a playhead change to `playhead` from `previous` (the playhead before,
    // none at the first change); `playing` tells a playback tick from a seek.
    std::optional<std::string_view> playheadChanged(std::span<const CursorEvent> events,
                                                    const CursorSettings& settings, double playhead,
                                                    std::optional<double> previous, bool playing);

    const std::optional<Uuid>& lastPlayedClickID() const { return lastPlayedClickID_; }

private:
    std::optional<Uuid> lastPlayedClickID_;
};

}  // namespace zelvo::editor
