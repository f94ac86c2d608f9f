#include "platform/media/Asset.h"
#include "platform/media/MediaError.h"

#include "FixtureMedia.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvo {
namespace {

using fixture::MovieSpec;
using fixture::TestFolder;

TEST(Asset, ProbesTracksOfAMovie) {
    TestFolder folder;
    MovieSpec spec;
    spec.frameCount = 30;
    spec.fps = 30;
    spec.audio = {{440, 0.5}, {880, 0.25}};
    fixture::writeMovie(folder.file("clip.mov"), spec);

    const AssetRef asset = Asset::open(folder.file("clip.mov"));
    ASSERT_EQ(asset->tracks().size(), 3u);
    const auto video = asset->tracks(MediaType::Video);
    const auto audio = asset->tracks(MediaType::Audio);
    ASSERT_EQ(video.size(), 1u);
    ASSERT_EQ(audio.size(), 2u);

    EXPECT_EQ(video[0].trackID, 1);
    EXPECT_EQ(video[0].naturalSize, (Size{64, 36}));
    EXPECT_TRUE(video[0].preferredTransform.isIdentity());
    EXPECT_EQ(video[0].rotationDegrees(), 0);
    EXPECT_DOUBLE_EQ(video[0].nominalFrameRate, 30);
    EXPECT_EQ(video[0].formatName(), "avc1");
    EXPECT_EQ(video[0].formatCode, 0x61766331u);
    EXPECT_EQ(video[0].timeRange.start, MediaTime::zero());
    EXPECT_NEAR(video[0].timeRange.duration.seconds(), 1.0, 1e-9);

    EXPECT_EQ(audio[0].trackID, 2);
    EXPECT_EQ(audio[1].trackID, 3);
    EXPECT_EQ(audio[0].formatName(), "mp4a");
    EXPECT_EQ(audio[0].sampleRate, 48000);
    EXPECT_EQ(audio[0].channelCount, 2);
    EXPECT_NEAR(audio[0].timeRange.duration.seconds(), 1.0, 0.03);
    EXPECT_NEAR(asset->duration().seconds(), 1.0, 0.03);
    EXPECT_EQ(asset->track(3)->mediaType, MediaType::Audio);
    EXPECT_EQ(asset->track(9), nullptr);
}

TEST(Asset, PreferredTransformTurnsThePictureUpright) {
    TestFolder folder;
    const struct {
        int degrees;
        AffineTransform transform;
    } cases[] = {
        {90, {0, 1, -1, 0, 36, 0}},
        {180, {-1, 0, 0, -1, 64, 36}},
        {270, {0, -1, 1, 0, 0, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        MovieSpec spec;
        spec.frameCount = 2;
        spec.rotationDegrees = c.degrees;
        fixture::writeMovie(folder.file("turned.mov"), spec);
        const AssetTrack track = Asset::open(folder.file("turned.mov"))->tracks(MediaType::Video).at(0);
        EXPECT_EQ(track.preferredTransform, c.transform);
        EXPECT_EQ(track.rotationDegrees(), c.degrees);
        EXPECT_EQ(track.naturalSize, (Size{64, 36}));  // before the transform
    }
}

TEST(Asset, FormatsOfOtherContainersAndCodecs) {
    TestFolder folder;
    fixture::writeWav(folder.file("tone.wav"), 44100, 1, 0.5);
    MovieSpec mjpeg;
    mjpeg.video = fixture::VideoCodec::Mjpeg;
    mjpeg.frameCount = 3;
    mjpeg.container = "mp4";
    fixture::writeMovie(folder.file("clip.mp4"), mjpeg);

    const AssetRef wav = Asset::open(folder.file("tone.wav"));
    ASSERT_EQ(wav->tracks().size(), 1u);
    EXPECT_EQ(wav->tracks()[0].formatName(), "lpcm");
    EXPECT_EQ(wav->tracks()[0].sampleRate, 44100);
    EXPECT_EQ(wav->tracks()[0].channelCount, 1);
    EXPECT_NEAR(wav->duration().seconds(), 0.5, 1e-3);

    const AssetRef mp4 = Asset::open(folder.file("clip.mp4"));
    EXPECT_EQ(mp4->tracks(MediaType::Video).at(0).formatName(), "mp4v");

    MovieSpec sound;
    sound.video = fixture::VideoCodec::None;
    sound.audio = {{440, 0.5}};
    sound.audioSeconds = 0.5;
    sound.container = "ipod";
    fixture::writeMovie(folder.file("voice.m4a"), sound);
    const AssetRef m4a = Asset::open(folder.file("voice.m4a"));
    ASSERT_EQ(m4a->tracks().size(), 1u);
    EXPECT_EQ(m4a->tracks()[0].mediaType, MediaType::Audio);
    EXPECT_EQ(m4a->tracks()[0].formatName(), "mp4a");
    EXPECT_NEAR(m4a->duration().seconds(), 0.5, 0.03);
}

TEST(Asset, ErrorsAreMediaErrors) {
    TestFolder folder;
    fixture::writeBytes(folder.file("junk.mov"), {0, 0, 0, 8, 'f', 't', 'y', 'p', 1, 2, 3});
    for (const auto& path : {folder.file("missing.mov"), folder.file("junk.mov")}) {
        try {
            Asset::open(path);
            ADD_FAILURE() << path;
        } catch (const Error& error) {
            EXPECT_EQ(error.domain(), kMediaErrorDomain);
        }
    }
}

// A copy of `movie` whose media data stops at `fraction`.
std::filesystem::path cutCopy(const TestFolder& folder, const std::filesystem::path& movie, double fraction) {
    const auto cut = folder.file("cut-" + movie.filename().string());
    std::filesystem::copy_file(movie, cut);
    fixture::cutMediaData(cut, fraction);
    return cut;
}

// A movie the user chooses whose data stops part-way is refused, with its own name and how much of
// it is there; the same file opened as a project's media still opens, to play up to the cut.
TEST(Asset, AChosenMovieWhoseDataIsCutOffIsRefused) {
    TestFolder folder;
    MovieSpec tenSeconds;
    tenSeconds.frameCount = 100;
    tenSeconds.fps = 10;
    tenSeconds.indexFirst = true;
    MovieSpec withSound = tenSeconds;
    withSound.audio = {fixture::ToneTrack{}};
    MovieSpec indexLast = tenSeconds;
    indexLast.indexFirst = false;
    fixture::writeMovie(folder.file("html.mp4"), tenSeconds);
    fixture::writeMovie(folder.file("sound.mov"), withSound);
    fixture::writeMovie(folder.file("last.mov"), indexLast);

    struct Case {
        const char* name;
        std::filesystem::path file;
        bool refused;
    } cases[] = {
        {"whole, index first", folder.file("html.mp4"), false},
        {"whole, with sound", folder.file("sound.mov"), false},
        {"whole, index last", folder.file("last.mov"), false},
        {"cut at 40 %", cutCopy(folder, folder.file("html.mp4"), 0.4), true},
        {"cut at 99 %", cutCopy(folder, folder.file("sound.mov"), 0.99), true},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        EXPECT_NO_THROW(Asset::open(c.file)) << c.name;
        try {
            const AssetRef asset = Asset::openChosen(c.file);
            EXPECT_FALSE(c.refused) << c.name;
            EXPECT_NEAR(asset->duration().seconds(), 10.0, 0.1) << c.name;
        } catch (const Error& error) {
            EXPECT_TRUE(c.refused) << c.name << ": " << error.description();
            EXPECT_EQ(error.code(), static_cast<int>(MediaErrorCode::CutOff)) << c.name;
            const std::string name = "\"" + c.file.filename().string() + "\"";
            EXPECT_NE(error.description().find(name), std::string::npos) << error.description();
            EXPECT_NE(error.description().find("cut off"), std::string::npos) << error.description();
        }
    }
    // About four of the ten seconds are there.
    try {
        Asset::openChosen(cases[3].file);
    } catch (const Error& error) {
        EXPECT_NE(error.description().find("only 0:03 of its 0:10 are there"), std::string::npos)
            << error.description();
    }
}

}  // namespace
}  // namespace zelvo
