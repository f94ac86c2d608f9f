// A take killed before its stop: found at the next launch from its record until it is opened, its
// partial files under their own names with a finished file's permissions, its unplayable sources left
// out, its folder kept.

#include "recording/TakeRecord.h"

#include "platform/media/tests/FixtureMedia.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace zelvo {
namespace {

namespace fs = std::filesystem;

CapturedSource sourceAt(const fs::path& file, CapturedSourceType type) {
    CapturedSource source;
    source.type = type;
    source.displayName = file.stem().string();
    source.fileURL = file;
    source.nativeSize = {64, 36};
    return source;
}

// What a writer that finished gives its file: the user's usual permissions.
fs::perms finishedPermissions() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<fs::perms>(0666 & ~mask);
}

TEST(TakeRecord, AKilledTakeIsFoundUntilOpenedWithTheFilesThatPlay) {
    fixture::TestFolder root;
    const fs::path take = root.path() / "Zelvo_killed";
    fs::create_directory(take);

    RecordingSession started;
    started.temporaryDirectory = take;
    started.recordedAt = 800'000'000;
    // A capture device's size is known only once its frames come: the record holds the planned one.
    CapturedSource device = sourceAt(take / "device_e.mov", CapturedSourceType::screen);
    device.isDeviceRecording = true;
    device.nativeSize = {1920, 1080};
    started.capturedSources = {sourceAt(take / "screen_a.mov", CapturedSourceType::screen),
                               sourceAt(take / "camera_b.mov", CapturedSourceType::camera), device};
    started.microphoneAudioURL = take / "audio_c.m4a";
    writeTakeRecord(started);
    ASSERT_TRUE(fs::exists(take / "take.json"));

    // The screen's writer was killed: its file plays under the partial name, beside an unfinished
    // copy. The camera left nothing playable; the microphone and system audio finished.
    fixture::MovieSpec screen;
    screen.frameCount = 45;
    fixture::writeMovie(take / ".screen_a.mov.AbCdEf.part", screen);
    // As its writer made it: for its owner alone until finished.
    fs::permissions(take / ".screen_a.mov.AbCdEf.part", fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(take / ".screen_a.mov.XyZabc.part") << "cut short";
    std::ofstream(take / ".camera_b.mov.QwErTy.part") << "no fragment yet";
    fixture::MovieSpec turnedDevice;
    turnedDevice.rotationDegrees = 90;  // a phone held upright
    fixture::writeMovie(take / ".device_e.mov.PoIuYt.part", turnedDevice);
    fixture::MovieSpec sound;
    sound.video = fixture::VideoCodec::None;
    sound.audio = {fixture::ToneTrack{}};
    sound.audioSeconds = 1.0;
    sound.container = "ipod";
    fixture::writeMovie(take / "audio_c.m4a", sound);
    fixture::writeMovie(take / "sysaudio_d.m4a", sound);

    // A finished take (no record) and a link that only looks like a session are not takes to find.
    fs::create_directory(root.path() / "Zelvo_finished");
    fs::create_directory_symlink(take, root.path() / "Zelvo_link");

    const auto found = takeInUnfinishedTakes(root.path());
    ASSERT_EQ(found.size(), 1u);
    const RecordingSession& session = found[0];
    EXPECT_EQ(session.temporaryDirectory, take);
    ASSERT_EQ(session.capturedSources.size(), 2u);
    EXPECT_EQ(session.capturedSources[0].fileURL, take / "screen_a.mov");
    EXPECT_EQ(session.capturedSources[1].fileURL, take / "device_e.mov");
    EXPECT_EQ(session.capturedSources[1].nativeSize, (Size{36, 64}));
    EXPECT_NEAR(session.duration, 1.5, 0.05);
    EXPECT_EQ(session.microphoneAudioURL, take / "audio_c.m4a");
    EXPECT_EQ(session.systemAudioURL, take / "sysaudio_d.m4a");
    EXPECT_TRUE(fs::exists(take / "screen_a.mov"));
    EXPECT_EQ(fs::status(take / "screen_a.mov").permissions() & fs::perms::all, finishedPermissions());
    EXPECT_TRUE(fs::exists(take / ".screen_a.mov.XyZabc.part"));  // nothing is removed
    EXPECT_TRUE(fs::exists(take / ".camera_b.mov.QwErTy.part"));

    // A notice closed without opening the take leaves it to be found again, the same.
    const auto again = takeInUnfinishedTakes(root.path());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].temporaryDirectory, take);
    EXPECT_EQ(again[0].capturedSources.size(), 2u);

    // Opened, it is not offered again; the folder stays.
    markFoundTakeOpened(take);
    EXPECT_TRUE(takeInUnfinishedTakes(root.path()).empty());
    EXPECT_TRUE(fs::exists(take / "take-found.json"));
    EXPECT_TRUE(fs::exists(take / "screen_a.mov"));
}

TEST(TakeRecord, AStoppedTakeLeavesNoRecordAndADamagedRecordIsToldNothing) {
    fixture::TestFolder root;
    const fs::path take = root.path() / "Zelvo_stopped";
    fs::create_directory(take);
    RecordingSession started;
    started.temporaryDirectory = take;
    writeTakeRecord(started);
    removeTakeRecord(take);
    EXPECT_TRUE(takeInUnfinishedTakes(root.path()).empty());

    std::ofstream(take / "take.json") << "{ not json";
    EXPECT_TRUE(takeInUnfinishedTakes(root.path()).empty());
    EXPECT_TRUE(fs::exists(take));
    EXPECT_TRUE(takeInUnfinishedTakes(root.path() / "missing").empty());
}

// Takes now live in the state folder; one an older version left in the temporary folder is still
// found, and the two places' takes come oldest first together.
TEST(TakeRecord, TakesAreFoundInTheNewPlaceAndTheOldOneOldestFirst) {
    fixture::TestFolder root;
    const fs::path takes = root.path() / "state" / "takes";
    const fs::path old = root.path() / "cache" / "tmp";
    const auto leave = [](const fs::path& folder, double recordedAt) {
        fs::create_directories(folder);
        RecordingSession started;
        started.temporaryDirectory = folder;
        started.recordedAt = recordedAt;
        writeTakeRecord(started);
    };
    leave(takes / "Zelvo_new", 900'000'000);
    leave(old / "Zelvo_old", 800'000'000);
    leave(takes / "Zelvo_newest", 950'000'000);
    const auto found = takeInUnfinishedTakes(std::vector<fs::path>{takes, old, root.path() / "missing"});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].temporaryDirectory, old / "Zelvo_old");
    EXPECT_EQ(found[1].temporaryDirectory, takes / "Zelvo_new");
    EXPECT_EQ(found[2].temporaryDirectory, takes / "Zelvo_newest");
    for (const auto& take : found) markFoundTakeOpened(take.temporaryDirectory);
    EXPECT_TRUE(takeInUnfinishedTakes(std::vector<fs::path>{takes, old}).empty());
}

}  // namespace
}  // namespace zelvo
