#include "recording/RecordingChecks.h"

#include "platform/core/Uuid.h"
#include "platform/media/tests/FixtureMedia.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zelvo {
namespace {

struct Folder {
    Folder() : path(std::filesystem::temp_directory_path() / ("zelvo-checks-" + Uuid::random().toString())) {
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

TEST(RecordingChecks, FreeSpaceIsReadInDecimalGigabytes) {
    const auto gb = availableDiskGB();
    ASSERT_TRUE(gb.has_value());
    EXPECT_GT(*gb, 0);
    EXPECT_FALSE(availableDiskGB("/no/such/folder").has_value());
}

TEST(RecordingChecks, InstantNamesCarryTheLocalDate) {
    const QDateTime when(QDate(2025, 3, 14), QTime(9, 5, 7));
    EXPECT_EQ(instantFilenameTimestamp(when), "2025-03-14 at 09.05.07");
}

TEST(RecordingChecks, AudioFilesNeedSizeAnAudioTrackAndLength) {
    Folder folder;
    const auto small = folder.path / "small.m4a";
    std::ofstream(small) << std::string(1024, 'x');
    const auto garbage = folder.path / "garbage.m4a";
    std::ofstream(garbage) << std::string(4096, 'x');
    const auto voice = folder.path / "voice.wav";
    fixture::writeWav(voice, 48000, 1, 0.5);
    const auto silentMovie = folder.path / "video.mov";
    fixture::writeMovie(silentMovie, {});

    EXPECT_FALSE(audioFileIsValid(folder.path / "missing.m4a"));
    EXPECT_FALSE(audioFileIsValid(small));
    EXPECT_FALSE(audioFileIsValid(garbage));
    EXPECT_FALSE(audioFileIsValid(silentMovie));
    EXPECT_TRUE(audioFileIsValid(voice));
}

}  // namespace
}  // namespace zelvo
