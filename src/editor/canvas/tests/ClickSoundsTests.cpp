#include "editor/canvas/ClickSounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvo::editor {
namespace {

using Kind = CursorEvent::EventType::Kind;

CursorEvent event(double t, Kind kind, Point at = {0.5, 0.5}) {
    CursorEvent e;
    e.id = Uuid::random();
    e.timestamp = t;
    e.position = at;
    e.type.kind = kind;
    return e;
}

CursorSettings sounding(std::string title = "Click") {
    CursorSettings s;
    s.clickSound = std::move(title);
    return s;
}

TEST(ClickSounds, TitlesNameTheirSystemSounds) {
    const std::pair<const char*, std::optional<std::string_view>> cases[] = {
        {"Click", "Tink"}, {"Clack", "Pop"}, {"Pop", "Blow"}, {"Soft Click", "Morse"},
        {"None", std::nullopt}, {"Boing", std::nullopt},
    };
    for (const auto& [title, sound] : cases) EXPECT_EQ(clickSystemSound(title), sound) << title;
}

// Each step moves the playhead and says which sound, if any, plays.
struct Step {
    double playhead;
    bool playing;
    const char* sound;  // "" for none
};

void run(const std::vector<CursorEvent>& events, const CursorSettings& settings, const std::vector<Step>& steps) {
    ClickSoundTracker tracker;
    std::optional<double> previous;
    for (const Step& s : steps) {
        const auto played = tracker.playheadChanged(events, settings, s.playhead, previous, s.playing);
        EXPECT_EQ(std::string(played.value_or("")), s.sound) << "at " << s.playhead;
        previous = s.playhead;
    }
}

TEST(ClickSounds, EachClickSoundsOnceInARow) {
    const std::vector<CursorEvent> events{event(0, Kind::move), event(1.0, Kind::leftClick),
                                          event(1.02, Kind::rightClick), event(2.0, Kind::leftRelease),
                                          event(3.0, Kind::doubleClick)};
    run(events, sounding(),
        {
            {0.98, true, ""},
            {1.01, true, "Tink"},     // stepping over the click
            {1.0, false, ""},         // seeking back to it again
            {1.03, false, "Tink"},    // the right click 0.02 s later is another click
            {1.04, false, ""},
            {1.01, false, "Tink"},    // the first one again, after another has sounded
            {2.01, true, ""},         // a release never sounds
            {3.03, true, "Tink"},     // a double click does
        });
}

TEST(ClickSounds, TheTitleDecidesAndAnUnknownOneIsRememberedSilently) {
    const std::vector<CursorEvent> events{event(1.0, Kind::leftClick)};
    run(events, sounding("Soft Click"), {{1.01, false, "Morse"}});
    run(events, sounding("None"), {{1.01, false, ""}});
    ClickSoundTracker tracker;
    EXPECT_EQ(tracker.playheadChanged(events, sounding("Boing"), 1.01, std::nullopt, false), std::nullopt);
    EXPECT_EQ(tracker.lastPlayedClickID(), events[0].id);
}

TEST(ClickSounds, ASeekLandingLateIsSilentButALatePlaybackTickIsNot) {
    const std::vector<CursorEvent> events{event(0, Kind::move), event(1.0, Kind::leftClick)};
    run(events, sounding(), {{0.9, false, ""}, {1.08, false, ""}});
    run(events, sounding(), {{0.97, true, ""}, {1.08, true, "Tink"}});
}

TEST(ClickSounds, NoCursorShownNoSound) {
    std::vector<CursorEvent> events{event(0, Kind::move), event(10.0, Kind::leftClick)};
    CursorSettings hidden = sounding();
    hidden.isVisible = false;
    run(events, hidden, {{10.01, false, ""}});
    // A click without movement while resting long after the timeout shows the cursor again, and sounds.
    CursorSettings resting = sounding();
    resting.hideIfNotMoving = true;
    resting.hideIfNotMovingTimeout = 2;
    run(events, resting, {{10.01, false, "Tink"}});
    EXPECT_FALSE(cursorShownAt(events, resting, 9.0));
    EXPECT_TRUE(cursorShownAt(events, resting, 1.9));
}

}  // namespace
}  // namespace zelvo::editor
