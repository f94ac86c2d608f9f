#include "recording/InstantMovieFinish.h"

#include "platform/core/ThreadReaper.h"
#include "platform/core/testing/LogCapture.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioTrackDecoder.h"
#include "platform/media/VideoTrackDecoder.h"
#include "platform/media/tests/FixtureMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace zelvo {
namespace assemblytest {
void ensureApplication();  // beside the session assembly's tests
}
namespace {

template <typename T>
T run(QCoro::Task<T> task) {
    assemblytest::ensureApplication();
    return QCoro::waitFor(std::move(task));
}

const std::string kIncompletePrefix = "This instant file is incomplete (";
const std::string kIncompleteTail =
    ") \u2014 likely low disk space. Your full recording is intact: open it in the editor.";

TEST(InstantMovieProblems, TagsForMissingSoundAndAnEarlyEnd) {
    struct Case {
        bool audioExpected;
        int audioTracks;
        double recorded;
        double movie;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {false, 0, 30, 27.9, {"ended early (28s of 30s)"}},
        {false, 0, 30, 28.1, {}},
        {false, 0, 2.0, 0.5, {}},  // a short take never ended early
        {false, 0, 30, 0, {}},     // an unreadable length never ended early
        {true, 1, 30, 30, {}},
        {false, 0, 30, 30, {}},  // no sound expected
        {true, 0, 30, 12, {"no audio", "ended early (12s of 30s)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.tags));
        EXPECT_EQ(instantMovieProblems(c.audioExpected, c.audioTracks, c.recorded, c.movie), c.tags);
    }
    EXPECT_EQ(instantIncompleteWarning({"no audio", "ended early (12s of 30s)"}),
              kIncompletePrefix + "no audio, ended early (12s of 30s)" + kIncompleteTail);
}

class InstantMuxTest : public ::testing::Test {
protected:
    fixture::TestFolder folder;
    zelvo::testing::LogCapture logs;

    std::filesystem::path video(const std::string& name = "live.mov", int frames = 30) {
        fixture::MovieSpec spec;
        spec.frameCount = frames;
        spec.fps = 30;
        const auto file = folder.file(name);
        fixture::writeMovie(file, spec);
        return file;
    }
    std::filesystem::path aacTone(const std::string& name, double seconds) {
        fixture::MovieSpec spec;
        spec.video = fixture::VideoCodec::None;
        spec.audio = {{880, 0.5}};
        spec.audioSeconds = seconds;
        spec.container = "ipod";
        const auto file = folder.file(name);
        fixture::writeMovie(file, spec);
        return file;
    }
};

std::string formatTag(const std::filesystem::path& file, const char* key) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return {};
    const AVDictionaryEntry* entry = av_dict_get(format->metadata, key, nullptr, 0);
    std::string value = entry ? entry->value : "";
    avformat_close_input(&format);
    return value;
}

TEST_F(InstantMuxTest, CopiesTheVideoAndPlacesTheSoundAtItsOffsets) {
    const auto live = video();
    const auto before = fixture::readBytes(live);
    InstantAudioMux request;
    request.videoURL = live;
    request.micURL = aacTone("mic.m4a", 1.0);
    request.systemURL = folder.file("sysaudio.wav");
    fixture::writeWav(*request.systemURL, 48000, 2, 1.0);
    request.micLatency = 0.25;
    request.outputURL = folder.file("final.mov");
    request.metadata = {{"com.zelvo.content-type", "tutorial"}};

    ASSERT_EQ(run(muxInstantAudio(request)), request.outputURL);
    EXPECT_EQ(fixture::readBytes(live), before);

    const auto asset = Asset::open(request.outputURL);
    const auto videoTracks = asset->tracks(MediaType::Video);
    const auto audioTracks = asset->tracks(MediaType::Audio);
    ASSERT_EQ(videoTracks.size(), 1u);
    ASSERT_EQ(audioTracks.size(), 2u);
    EXPECT_EQ(videoTracks[0].formatName(), "avc1");  // copied, not encoded again
    EXPECT_NEAR(audioTracks[0].timeRange.start.seconds(), 0.25, 0.03);
    EXPECT_NEAR(audioTracks[1].timeRange.start.seconds(), 0.0, 0.03);
    EXPECT_NEAR(asset->duration().seconds(), 1.25, 0.05);

    // The tone plays from its offset on.
    AudioTrackDecoder mic(*asset, audioTracks[0].trackID, 48000, 1);
    mic.moveTo(48000 * 3 / 10);
    std::vector<float> samples;
    ASSERT_EQ(mic.read(samples, 4800), 4800);
    double energy = 0;
    for (float sample : samples) energy += double(sample) * sample;
    EXPECT_GT(std::sqrt(energy / samples.size()), 0.2);

    VideoTrackDecoder decoder(*asset, videoTracks[0].trackID);
    for (int k = 0; k < 30; ++k) {
        const auto frame = decoder.frameAt(MediaTime(k, 30));
        ASSERT_TRUE(frame);
        EXPECT_EQ(fixture::frameIndexOfColour(frame->pixel(frame->width() / 2, frame->height() / 2)), k);
    }
    EXPECT_EQ(formatTag(request.outputURL, "com.zelvo.content-type"), "tutorial");
}

TEST_F(InstantMuxTest, FallsBackToTheVideoWhenThereIsNothingToAddOrItFails) {
    const auto live = video();
    const auto before = fixture::readBytes(live);
    const auto garbage = folder.file("mic.m4a");
    std::ofstream(garbage, std::ios::binary) << std::string(4096, 'x');

    InstantAudioMux silent{live, std::nullopt, std::nullopt, 0, folder.file("none.mov"), {}};
    EXPECT_EQ(muxInstantAudioNow(silent), live);
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.mov")));

    InstantAudioMux ownInput{live, garbage, std::nullopt, 0, live, {}};
    EXPECT_EQ(muxInstantAudioNow(ownInput), live);
    EXPECT_EQ(fixture::readBytes(live), before);

    InstantAudioMux noVideo{folder.file("missing.mov"), garbage, std::nullopt, 0, folder.file("out.mov"), {}};
    EXPECT_EQ(muxInstantAudioNow(noVideo), folder.file("missing.mov"));
    EXPECT_TRUE(logs.contains("[LiveCompositor] audio mux error: "));

    // An unreadable sound file leaves a silent movie under the final name.
    InstantAudioMux unreadable{live, garbage, std::nullopt, 0, folder.file("out.mov"), {}};
    EXPECT_EQ(muxInstantAudioNow(unreadable), folder.file("out.mov"));
    EXPECT_TRUE(logs.contains("[LiveCompositor] audio insert failed for mic.m4a: "));
    EXPECT_TRUE(logs.contains("composite will be SILENT"));
    EXPECT_TRUE(Asset::open(folder.file("out.mov"))->tracks(MediaType::Audio).empty());
}

class FakeCompositor final : public LiveCompositor {
public:
    explicit FakeCompositor(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}
    void start(const std::filesystem::path&, const std::vector<MetadataItem>&) override {}
    void ingestScreenFrame(const ScreenFrame&) override {}
    QCoro::Task<std::optional<std::filesystem::path>> finish() override {
        ++finishCalls;
        co_return file_;
    }
    std::shared_ptr<const PixelBuffer> latestPreview() const override { return nullptr; }
    int finishCalls = 0;

private:
    std::optional<std::filesystem::path> file_;
};

TEST_F(InstantMuxTest, FinishWarnsAboutAMissingShortOrSilentMovie) {
    const QDateTime stop(QDate(2025, 3, 14), QTime(9, 5, 7));
    const auto finalName = folder.file("Zelvo Instant Mode 2025-03-14 at 09.05.07.mov");
    const auto mic = aacTone("mic.m4a", 1.0);
    struct Case {
        const char* name;
        bool producesFile;
        bool withMic;
        bool micExpected;
        double duration;
        std::optional<std::string> warning;  // after a start warning of "before"
        bool muxed;
    };
    const std::string notFinished(kInstantNotFinishedWarning);
    const Case cases[] = {
        {"no frames", false, false, true, 30, notFinished, false},
        {"clean movie keeps the earlier warning", true, true, true, 1.5, "before", true},
        {"no sound although expected", true, false, true, 1.0,
         kIncompletePrefix + "no audio" + kIncompleteTail, false},
        {"nothing expected, nothing muxed", true, false, false, 1.0, "before", false},
        {"too short", true, true, true, 30, kIncompletePrefix + "ended early (1s of 30s)" + kIncompleteTail,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        std::filesystem::remove(finalName);
        const auto live = video("Zelvo Instant Mode 2025-03-14 at 09.05.00.mov");
        auto compositor =
            std::make_shared<FakeCompositor>(c.producesFile ? std::optional(live) : std::nullopt);
        std::weak_ptr<FakeCompositor> watch = compositor;
        InstantFinishInput input;
        if (c.withMic) input.microphoneFile = mic;
        input.microphoneExpected = c.micExpected;
        input.duration = c.duration;
        input.sessionFolder = folder.path();
        input.warning = "before";
        input.stopTime = stop;
        const auto result = run(finishInstantMovie(std::move(compositor), input));
        // The compositor is let go on the reaper's thread.
        awaitEndings();
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ(result.warning, c.warning);
        if (!c.producesFile) {
            EXPECT_FALSE(result.movie);
            EXPECT_TRUE(logs.contains("[RC] \u26A0\uFE0F Instant composite produced no file"));
            continue;
        }
        ASSERT_TRUE(result.movie);
        EXPECT_EQ(*result.movie, c.muxed ? finalName : live);
        // One Instant movie stays in the take's folder: the one with sound replaces the other.
        EXPECT_EQ(std::filesystem::exists(live), !c.muxed);
        EXPECT_TRUE(logs.contains("[RC] \u2705 Instant composite ready \u2192 " + result.movie->string()));
        EXPECT_EQ(logs.contains("[RC] \u26A0\uFE0F Instant composite degraded: "), c.warning != "before");
    }
}

TEST_F(InstantMuxTest, TakeWithinOneSecondKeepsTheLiveFile) {
    const QDateTime stop(QDate(2025, 3, 14), QTime(9, 5, 7));
    const auto live = video("Zelvo Instant Mode 2025-03-14 at 09.05.07.mov");
    InstantFinishInput input;
    input.microphoneFile = aacTone("mic.m4a", 1.0);
    input.microphoneExpected = true;
    input.duration = 1.0;
    input.sessionFolder = folder.path();
    input.stopTime = stop;
    const auto result = run(finishInstantMovie(std::make_shared<FakeCompositor>(live), input));
    EXPECT_EQ(result.movie, folder.file("Zelvo Instant Mode 2025-03-14 at 09.05.07 2.mov"));
    EXPECT_FALSE(result.warning);
    // The live file was read whole before it went: the movie has all of its pictures.
    EXPECT_FALSE(std::filesystem::exists(live));
    const auto asset = Asset::open(*result.movie);
    const auto tracks = asset->tracks(MediaType::Video);
    ASSERT_EQ(tracks.size(), 1u);
    VideoTrackDecoder decoder(*asset, tracks[0].trackID);
    const auto last = decoder.frameAt(MediaTime(29, 30));
    ASSERT_TRUE(last);
    EXPECT_EQ(fixture::frameIndexOfColour(last->pixel(last->width() / 2, last->height() / 2)), 29);
}

}  // namespace
}  // namespace zelvo
