#include "recording/RecordingSettings.h"

#include "platform/core/UserDefaults.h"
#include "platform/core/Uuid.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelvo {
namespace {

struct Store : ::testing::Test {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zelvo-rc-" + Uuid::random().toString()) / "zelvo.conf";
    UserDefaults store{file};
    ~Store() override {
        store.flush();
        std::filesystem::remove_all(file.parent_path());
    }
};

TEST_F(Store, AnEmptyStoreKeepsTheDefaultsAndSavesThemAll) {
    RecordingSettings s;
    loadRecordingSettings(store, s);
    EXPECT_EQ(s, RecordingSettings{});
    saveRecordingSettings(store, s);
    store.flush();
    UserDefaults reread(file);
    EXPECT_EQ(reread.intValue("rc.countdownSeconds", 0), 3);
    EXPECT_TRUE(reread.boolValue("rc.isCapturingCursor", false));
    EXPECT_EQ(reread.stringValue("rc.systemAudioMode", ""), "Don't record system audio");
    EXPECT_FALSE(reread.boolValue("rc.hideDesktopIcons", true));
    EXPECT_TRUE(reread.boolValue("rc.hideDockIconWhileRecording", false));
    EXPECT_FALSE(reread.boolValue("rc.highlightRecordedArea", true));
    EXPECT_TRUE(reread.boolValue("rc.openShareAfterRecording", false));
    EXPECT_EQ(reread.stringValue("rc.recordingMode", ""), "Instant");
    EXPECT_FALSE(reread.contains("rc.selectedCameraDeviceID"));
}

TEST_F(Store, EachKeyReadsByItsOwnRule) {
    struct Case {
        std::function<void(UserDefaults&)> store;
        std::function<bool(const RecordingSettings&)> check;
        const char* what;
    };
    const Case cases[] = {
        {[](UserDefaults& d) { d.setString("rc.recordingMode", "edit later"); },
         [](const RecordingSettings& s) { return s.recordingMode == RecordingMode::instant; },
         "lower-case mode"},
        {[](UserDefaults& d) { d.setString("rc.recordingMode", "Edit later"); },
         [](const RecordingSettings& s) { return s.recordingMode == RecordingMode::editLater; },
         "edit later"},
        {[](UserDefaults& d) { d.setString("rc.systemAudioMode", "Loud"); },
         [](const RecordingSettings& s) { return s.systemAudioMode == SystemAudioMode::none; },
         "unknown audio"},
        {[](UserDefaults& d) { d.setString("rc.systemAudioMode", "Record system audio from all apps"); },
         [](const RecordingSettings& s) { return s.systemAudioMode == SystemAudioMode::allApps; },
         "all apps"},
        {[](UserDefaults& d) { d.setString("rc.isCapturingCursor", "false"); },
         [](const RecordingSettings& s) { return s.isCapturingCursor; }, "text for a bool"},
        {[](UserDefaults& d) { d.setBool("rc.isCapturingCursor", false); },
         [](const RecordingSettings& s) { return !s.isCapturingCursor; }, "bool false"},
        {[](UserDefaults& d) { d.setInt("rc.countdownSeconds", 10); },
         [](const RecordingSettings& s) { return s.countdownSeconds == 10; }, "countdown"},
        {[](UserDefaults& d) { d.setString("rc.selectedCameraDeviceID", "usb-cam"); },
         [](const RecordingSettings& s) { return s.selectedCameraDeviceID == "usb-cam"; }, "camera"},
        {[](UserDefaults& d) { d.setBool("rc.highlightRecordedArea", true); },
         [](const RecordingSettings& s) { return s.highlightRecordedArea; }, "highlight"},
    };
    for (const auto& c : cases) {
        const auto path = file.parent_path() / (std::string(c.what) + ".conf");
        UserDefaults d(path);
        c.store(d);
        RecordingSettings s;
        loadRecordingSettings(d, s);
        EXPECT_TRUE(c.check(s)) << c.what;
    }
}

TEST_F(Store, TheMicrophoneChoiceTellsNoneFromNothingSaved) {
    EXPECT_EQ(loadMicrophoneChoice(store), SavedMicrophone{});
    saveMicrophoneChoice(store, std::nullopt);
    EXPECT_EQ(store.stringValue("rc.selectedMicDeviceID", ""), "__none__");
    EXPECT_EQ(loadMicrophoneChoice(store), SavedMicrophone{NoMicrophone{}});
    saveMicrophoneChoice(store, "alsa_input.usb-mic");
    EXPECT_EQ(loadMicrophoneChoice(store), SavedMicrophone{std::string("alsa_input.usb-mic")});
}

}  // namespace
}  // namespace zelvo
