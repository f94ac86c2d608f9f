#include "app/SynthesizedSystemSounds.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace zelvo {
namespace {

PrivateFolders foldersIn(const QTemporaryDir& dir) {
    return PrivateFolders(PrivateFolderRoots{dir.filePath("tmp").toStdString(),
                                             dir.filePath("support").toStdString(),
                                             dir.filePath("logs").toStdString()});
}

TEST(SystemSoundSamples, BothSoundsAreShortQuietAtTheirEdgesAndUnknownNamesAreSilent) {
    for (const std::string_view name : {SystemSounds::tink, SystemSounds::pop}) {
        const std::vector<float> samples = systemSoundSamples(name, 48000);
        ASSERT_FALSE(samples.empty()) << name;
        EXPECT_LE(samples.size(), 48000u / 2) << name;
        float peak = 0;
        for (const float s : samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_LT(std::fabs(samples.front()), 0.01f) << name;  // no click at either end
        EXPECT_LT(std::fabs(samples.back()), 0.01f) << name;
    }
    EXPECT_TRUE(systemSoundSamples("Basso", 48000).empty());
    const std::vector<std::uint8_t> wav = wavFileBytes({0.0f, 1.0f, -1.0f}, 48000);
    ASSERT_EQ(wav.size(), 44u + 6u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(wav[44 + 2] | (wav[44 + 3] << 8), 32767);
}

TEST(SynthesizedSystemSounds, EachSoundIsWrittenOncePlayedAgainFromItsStartAndRemovedAtTheEnd) {
    QTemporaryDir dir;
    const PrivateFolders folders = foldersIn(dir);
    std::unique_ptr<AudioEngine> engine = makeAudioEngine(AudioOutputChoice::Null);
    std::filesystem::path tink;
    {
        SynthesizedSystemSounds sounds(*engine, folders);
        sounds.play(SystemSounds::tink);
        tink = sounds.soundFile(SystemSounds::tink);
        ASSERT_FALSE(tink.empty());
        EXPECT_EQ(
            std::filesystem::file_size(tink),
            44 + 2 * systemSoundSamples(SystemSounds::tink, SynthesizedSystemSounds::kSampleRate).size());
        sounds.play(SystemSounds::tink);
        EXPECT_EQ(sounds.soundFile(SystemSounds::tink), tink);
        sounds.play("Basso");
        EXPECT_TRUE(sounds.soundFile("Basso").empty());
    }
    EXPECT_FALSE(std::filesystem::exists(tink));
}

class RefusingPlayers final : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> makeAudioPlayer(const std::filesystem::path&) override {
        ++asked;
        throw Error("Zelvo.AudioEngine", 1, "No audio output.");
    }
    int asked = 0;
};

TEST(SynthesizedSystemSounds, ASoundThatCannotPlayStaysSilentAndLeavesNoFile) {
    QTemporaryDir dir;
    const PrivateFolders folders = foldersIn(dir);
    RefusingPlayers players;
    SynthesizedSystemSounds sounds(players, folders);
    sounds.play(SystemSounds::pop);
    sounds.play(SystemSounds::pop);
    EXPECT_EQ(players.asked, 1);
    EXPECT_TRUE(sounds.soundFile(SystemSounds::pop).empty());
    EXPECT_TRUE(std::filesystem::is_empty(folders.temporary()));
}

// A run killed while its sounds are on disk leaves their files; the journal of writes names them, and
// the next launch's clean-up of it removes them and nothing else.
TEST(SynthesizedSystemSounds, ARunKilledWithItsSoundsOnDiskLeavesNothingAfterTheNextLaunch) {
    QTemporaryDir dir;
    const PrivateFolders folders = foldersIn(dir);
    const std::filesystem::path journal = dir.filePath("state/writes").toStdString();
    const std::filesystem::path temporary = folders.temporary();
    const std::filesystem::path unrelated = temporary / "sound_notes.wav";
    std::ofstream(unrelated) << "not ours";
    const auto soundFiles = [&] {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(temporary))
            count += isSystemSoundFileName(entry.path().filename().string()) ? 1 : 0;
        return count;
    };

    EXPECT_EXIT(
        {
            WriteJournal::setFolder(journal);
            std::unique_ptr<AudioEngine> engine = makeAudioEngine(AudioOutputChoice::Null);
            SynthesizedSystemSounds sounds(*engine, folders);
            sounds.play(SynthesizedSystemSounds::glass);
            sounds.play(SystemSounds::tink);
            ::kill(::getpid(), SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_EQ(soundFiles(), 2u);

    EXPECT_EQ(removeJournaledLeftovers(journal, {kSystemSoundLeftover}), 2);
    EXPECT_EQ(soundFiles(), 0u);
    EXPECT_TRUE(std::filesystem::exists(unrelated));
    EXPECT_TRUE(std::filesystem::is_empty(journal));

    // A run that ends normally leaves no record either.
    WriteJournal::setFolder(journal);
    {
        std::unique_ptr<AudioEngine> engine = makeAudioEngine(AudioOutputChoice::Null);
        SynthesizedSystemSounds sounds(*engine, folders);
        sounds.play(SystemSounds::pop);
        EXPECT_FALSE(std::filesystem::is_empty(journal));
    }
    WriteJournal::setFolder({});
    EXPECT_TRUE(std::filesystem::is_empty(journal));
    EXPECT_EQ(soundFiles(), 0u);
}

TEST(SynthesizedSystemSounds, OnlyItsOwnFileNamesCountAsLeftovers) {
    struct Case {
        const char* name;
        bool ours;
    } cases[] = {
        {"sound_0123456789ab.wav", true},  {"sound_0123456789AB.wav", true},
        {"sound_0123456789a.wav", false},  {"sound_0123456789abc.wav", false},
        {"sound_0123456789ag.wav", false}, {"sound_0123456789ab.mp3", false},
        {"Sound_0123456789ab.wav", false}, {"sound_.wav", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isSystemSoundFileName(c.name), c.ours) << c.name;
}

}  // namespace
}  // namespace zelvo
