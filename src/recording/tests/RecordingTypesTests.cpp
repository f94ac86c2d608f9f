#include "recording/RecordingTypes.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

ScreenSourceMode window(std::uint32_t id, std::string title) {
    CaptureWindow w;
    w.windowID = id;
    w.title = std::move(title);
    return {ScreenSourceMode::Window{w}};
}

ScreenSourceMode region(std::uint32_t display, Rect rect) {
    CaptureDisplay d;
    d.displayID = display;
    return {ScreenSourceMode::CustomRegion{d, rect}};
}

TEST(ScreenSourceMode, EqualityFollowsTheIdentityOfEachKind) {
    struct Case {
        ScreenSourceMode a, b;
        bool equal;
    };
    VideoDevice phone, renamed;
    phone.uniqueID = renamed.uniqueID = "usb-1";
    phone.name = "Phone";
    renamed.name = "Other name";
    const Case cases[] = {
        {{}, {}, true},
        {window(7, "a"), window(7, "renamed"), true},
        {window(7, "a"), window(8, "a"), false},
        {region(1, {0, 0, 100, 50}), region(1, {0, 0, 100, 50}), true},
        {region(1, {0, 0, 100, 50}), region(1, {0, 0, 101, 50}), false},
        {region(1, {0, 0, 100, 50}), region(2, {0, 0, 100, 50}), false},
        {window(1, "a"), region(1, {0, 0, 100, 50}), false},
        {{ScreenSourceMode::Device{phone}}, {ScreenSourceMode::Device{renamed}}, true},
        {{ScreenSourceMode::ImportedVideo{"/a.mov"}}, {ScreenSourceMode::ImportedVideo{"/b.mov"}}, false},
        {{ScreenSourceMode::ImportedVideo{"/a.mov"}}, {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(window(1, "a").kind(), ScreenSourceKind::window);
    EXPECT_EQ(ScreenSourceMode{}.kind(), ScreenSourceKind::fullDisplay);
}

TEST(RecordingTypes, RawValuesAndErrorTexts) {
    EXPECT_EQ(rawValue(SystemAudioMode::none), "Don't record system audio");
    EXPECT_EQ(systemAudioModeFromRaw("Record system audio from selected apps"),
              SystemAudioMode::selectedApps);
    EXPECT_EQ(systemAudioModeFromRaw("record system audio from all apps"), std::nullopt);
    EXPECT_EQ(rawValue(RecordingMode::editLater), "Edit later");
    EXPECT_EQ(rawValue(RecordingMode::instant), "Instant");
    EXPECT_EQ(recordingError(RecordingError::noDisplayAvailable).description(),
              "No display available to record.");
    EXPECT_EQ(recordingError(RecordingError::noTemporaryDirectory).description(),
              "Recording temporary directory is missing.");
}

}  // namespace
}  // namespace zelvo
