// Whole exports of tiny fixture projects (64 x 36, a few seconds), decoded back.
#include "compositor/RenderModel.h"
#include "compositor/TarnwickCompositor.h"
#include "export/ExportComposition.h"
#include "export/ExportError.h"
#include "export/ExportLeftovers.h"
#include "export/ExportRender.h"
#include "export/ExportService.h"
#include "export/GIFConverter.h"
#include "export/SizeEstimate.h"
#include "export/tests/ClipFixtures.h"
#include "model/Coding.h"
#include "platform/core/WriteJournal.h"
#include "platform/media/PartialFileName.h"
#include "platform/media/tests/DecodedMedia.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/tests/FixtureMedia.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include "MainThreadStallWatchdog.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace zelvo {
namespace {

using fixture::TestFolder;

void writeText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}
std::string extensionOf(VideoFormat format) {
    switch (format) {
        case VideoFormat::mp4:
            return ".mp4";
        case VideoFormat::mov:
            return ".mov";
        case VideoFormat::m4v:
            return ".m4v";
        case VideoFormat::gif:
            return ".gif";
    }
    return "";
}
std::size_t fileCount(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// A 64 x 36 screen recording at 30 fps whose frame k has the colour of index k.
std::filesystem::path screenMovie(const TestFolder& folder, int frames,
                                  std::vector<fixture::ToneTrack> audio = {}) {
    const auto path = folder.file("screen.mov");
    fixture::MovieSpec spec;
    spec.frameCount = frames;
    spec.audio = std::move(audio);
    fixture::writeMovie(path, spec);
    return path;
}

// One full-canvas screen layer with nothing around it, so each output pixel is the source's.
ExportSnapshot snapshotOf(const std::filesystem::path& movie, double length) {
    ExportSnapshot snapshot;
    snapshot.timeline.duration = length;
    VideoLayer layer;
    layer.name = "Screen";
    layer.source.type = CapturedSourceType::screen;
    layer.source.fileURL = movie;
    snapshot.layers = {layer};
    snapshot.background.contentPadding = 0;
    snapshot.background.contentCornerRadius = 0;
    snapshot.closerSettings.fadeToBlack = false;
    return snapshot;
}

ExportSettings settingsFor(const std::filesystem::path& output, VideoFormat format = VideoFormat::mp4,
                           VideoBitrate bitrate = VideoBitrate::high) {
    ExportSettings settings;
    settings.format = format;
    settings.videoBitrate = bitrate;
    settings.resolution = {64, 36};
    settings.frameRate = 30;
    settings.outputURL = output;
    return settings;
}

void render(const ExportSnapshot& snapshot, const ExportSettings& settings,
            const std::filesystem::path& output) {
    ExportCancellation cancellation;
    renderAndExport(snapshot, settings, output, cancellation, {});
}

int centreIndex(const decoded::Picture& picture) {
    return fixture::frameIndexOfColour(
        picture.pixels->pixel(picture.pixels->width() / 2, picture.pixels->height() / 2));
}

// The editor's canvas builds its render model from the same document with its own players as the
// sources; at one time both draw the same frame, pixel for pixel.
TEST(ExportRenderTest, CanvasAndExportBuildTheSameRenderModelFromOneDocument) {
    TestFolder folder;
    const auto movie = screenMovie(folder, 30);
    ExportSnapshot snapshot = snapshotOf(movie, 1.0);
    snapshot.editorCanvasHeight = 540;
    snapshot.background.contentPadding = 0.1;
    snapshot.background.contentCornerRadius = 12;
    snapshot.layers[0].shadow.isEnabled = true;
    snapshot.layers[0].shadow.radius = 6;
    VideoLayer camera;
    camera.name = "Camera";
    camera.source.type = CapturedSourceType::camera;
    camera.source.fileURL = movie;
    camera.position = {0.8, 0.8};
    camera.size = {0.25, 0.25};
    snapshot.layers.push_back(camera);
    Track track;
    track.type = Track::TrackType::cameraVideo;
    track.clips = {makeClip(camera.id, 0, 0.4), makeClip(camera.id, 0.4, 0.6)};
    track.clips[1].isDisabled = true;
    snapshot.timeline.tracks = {track};
    CursorEvent click;
    click.timestamp = 0.2;
    click.position = {0.5, 0.5};
    click.type.kind = CursorEvent::EventType::Kind::leftClick;
    snapshot.timeline.cursorEvents = std::make_shared<const std::vector<CursorEvent>>(1, click);
    snapshot.transcriptionSegments = {TranscriptionSegment{}};
    snapshot.transcriptionSegments[0].text = "Hello";
    snapshot.transcriptionSegments[0].duration = 1;
    snapshot.keyboardOverlaySettings.isEnabled = true;
    KeyEvent key;
    key.timestamp = 0.3;
    key.characters = "A";
    snapshot.timeline.keyEvents = std::make_shared<const std::vector<KeyEvent>>(1, key);
    snapshot.closerSettings.fadeToBlack = true;

    ExportSettings settings = settingsFor(folder.file("out.mp4"));
    settings.resolution = {128, 72};
    const ExportComposition built = buildExportComposition(snapshot, settings, ExportCancellation{});
    const TarnwickInstruction& exported = *built.instruction;

    // The canvas numbers its players itself.
    std::vector<LayerSource> players;
    SourceFrames exportFrames, canvasFrames;
    for (std::size_t i = 0; i < exported.layerInfos.size(); ++i) {
        const ExportLayerInfo& info = exported.layerInfos[i];
        const auto playerID = static_cast<std::int32_t>(100 + i);
        players.push_back({info.layer.id, playerID, info.naturalSize, info.preferredTransform});
        const Image picture = Image::solid(i == 0 ? Color{1, 0.5, 0, 1} : Color{0, 0.3, 1, 1}, Rect(0, 0, 64, 36)).rendered();
        exportFrames[info.trackID] = picture;
        canvasFrames[playerID] = picture;
    }
    const Size size{128, 72};
    const auto canvas = buildRenderModel(snapshot, {.timeRange = exported.timeRange(),
                                                    .renderSize = size,
                                                    .canvasHeight = snapshot.editorCanvasHeight,
                                                    .sources = players,
                                                    .pictures = DocumentPictures::decode(snapshot)});
    ASSERT_EQ(canvas->layerInfos.size(), 2u);
    EXPECT_EQ(canvas->captionSegments.size(), 1u);
    EXPECT_TRUE(canvas->keyboardOverlaySettings);
    EXPECT_EQ(canvas->clickZoomBursts().size(), exported.clickZoomBursts().size());
    EXPECT_EQ(canvas->fadeOutDuration, exported.fadeOutDuration);
    for (const double time : {0.1, 0.25, 0.5, 0.95}) {
        SCOPED_TRACE(time);
        const Image a = TarnwickCompositor::compositeFrame(exported, exportFrames, size, time);
        const Image b = TarnwickCompositor::compositeFrame(*canvas, canvasFrames, size, time);
        ASSERT_EQ(a.extent(), b.extent());
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 128; ++x) ASSERT_EQ(a.pixelAt(x, y), b.pixelAt(x, y)) << x << "," << y;
    }
}

TEST(ExportRenderTest, FramesFollowTrimAndSpeedOfEachClip) {
    TestFolder folder;
    const auto movie = screenMovie(folder, 90);
    ExportSnapshot snapshot = snapshotOf(movie, 2.0);
    Track track;
    track.type = Track::TrackType::screenVideo;
    // One second from source 1 s on, then one second of the first two at double speed.
    track.clips = {makeClip(snapshot.layers[0].id, 1.0, 1.0, 0.0, 2.0),
                   makeClip(snapshot.layers[0].id, 0, 1.0, 1.0)};
    snapshot.timeline.tracks = {track};
    const auto output = folder.file("out.mp4");
    render(snapshot, settingsFor(output), output);

    const decoded::Media media = decoded::decode(output);
    ASSERT_EQ(media.pictures.size(), 60U);
    for (int k = 0; k < 60; ++k) {
        const int expected = k < 30 ? 30 + k : 2 * (k - 30);
        EXPECT_EQ(centreIndex(media.pictures[std::size_t(k)]), expected) << "output frame " << k;
    }
    EXPECT_TRUE(media.audio.empty());  // no audio track: no sound in the movie
}

TEST(ExportRenderTest, SoundIsEvenAcrossAJoinAndFadesOutWithThePicture) {
    TestFolder folder;
    const auto movie = screenMovie(folder, 90);
    const auto wav = folder.file("voice.wav");
    fixture::writeWav(wav, 48000, 2, 4.0, 440, 0.5);
    ExportSnapshot snapshot = snapshotOf(movie, 3.0);
    snapshot.closerSettings.fadeToBlack = true;  // the last 1.5 s fade to silence
    Track voice;
    voice.type = Track::TrackType::voiceAudio;
    voice.name = "Voice";
    voice.sourceURL = wav;
    voice.volume = 0.8;
    voice.clips = {makeClip(Uuid::random(), 0, 1.0), makeClip(Uuid::random(), 1.0, 2.0, 1.0)};
    snapshot.timeline.tracks = {voice};
    const auto output = folder.file("out.mp4");
    render(snapshot, settingsFor(output), output);

    const decoded::Media media = decoded::decode(output);
    ASSERT_EQ(media.audioSampleRate, 48000);
    ASSERT_EQ(media.audioChannels, 2);
    const auto level = [&](double from, double to) {
        const auto first = static_cast<std::size_t>((from - media.audioStart) * 48000);
        return decoded::rms(media.audio, 2, 0, first, static_cast<std::size_t>((to - from) * 48000));
    };
    const double full = 0.5 / std::sqrt(2.0) * 0.8;
    EXPECT_NEAR(level(0.2, 0.8), full, 0.03);
    // Across the join the level barely moves: the earlier clip fades out over the later one's start.
    EXPECT_GT(level(0.97, 1.03), 0.75 * full);
    EXPECT_NEAR(level(1.1, 1.4), full, 0.03);
    EXPECT_NEAR(level(2.2, 2.3), 0.5 * full, 0.03);  // halfway down the fade from 1.5 s to 3 s
    EXPECT_LT(level(2.96, 2.99), 0.02);
}

TEST(ExportRenderTest, ClosingClipEndsTheMovieAndMusicLoopsAtItsLevel) {
    TestFolder folder;
    const auto movie = screenMovie(folder, 120);
    const auto closer = folder.file("closer.mov");
    fixture::MovieSpec closing;
    closing.frameCount = 30;  // 1 s
    closing.firstIndex = 500;
    fixture::writeMovie(closer, closing);
    const auto music = folder.file("music.wav");
    fixture::writeWav(music, 48000, 2, 1.5, 440, 0.5);

    ExportSnapshot snapshot = snapshotOf(movie, 4.0);
    snapshot.closerSettings.isEnabled = true;
    snapshot.closerSettings.videoURL = closer;
    snapshot.bundledCloserURL = folder.file("not-installed.mov");
    snapshot.backgroundMusicURL = music;
    snapshot.backgroundMusicTrimStart = 0.5;  // a 1 s window, four times over
    snapshot.backgroundMusicVolume = 0.3;     // also when the music is the only sound
    const auto output = folder.file("out.mp4");
    render(snapshot, settingsFor(output), output);

    const decoded::Media media = decoded::decode(output);
    ASSERT_EQ(media.pictures.size(), 120U);  // the 1 s clip covers the last second
    for (int k = 0; k < 120; ++k) {
        const int expected = k < 90 ? k : 500 + (k - 90);
        EXPECT_EQ(centreIndex(media.pictures[std::size_t(k)]), expected) << "output frame " << k;
    }
    const auto level = [&](double from, double to) {
        const auto first = static_cast<std::size_t>((from - media.audioStart) * 48000);
        return decoded::rms(media.audio, 2, 0, first, static_cast<std::size_t>((to - from) * 48000));
    };
    const double expected = 0.5 / std::sqrt(2.0) * 0.3;
    for (const double at : {0.2, 1.2, 2.2, 3.2}) EXPECT_NEAR(level(at, at + 0.6), expected, 0.02) << at;
}

TEST(ExportRenderTest, ContainerCodecAndContentKind) {
    TestFolder folder;
    const auto movie = screenMovie(folder, 15, {{440, 0.3}});
    struct Case {
        VideoFormat format;
        VideoBitrate bitrate;
        VideoContentKind kind;
        const char* codec;
        int profile;
    };
    for (const Case& c :
         {Case{VideoFormat::mp4, VideoBitrate::veryHigh, VideoContentKind::tutorial, "h264", 100},
          Case{VideoFormat::m4v, VideoBitrate::low, VideoContentKind::none, "h264", 100},
          Case{VideoFormat::mov, VideoBitrate::proRes422, VideoContentKind::demo, "prores", 1}}) {
        ExportSnapshot snapshot = snapshotOf(movie, 0.5);
        snapshot.contentKind = c.kind;
        Track systemAudio;
        systemAudio.type = Track::TrackType::systemAudio;
        systemAudio.sourceURL = movie;
        snapshot.timeline.tracks = {systemAudio};
        const auto output = folder.file("out" + extensionOf(c.format));
        render(snapshot, settingsFor(output, c.format, c.bitrate), output);

        const decoded::Media media = decoded::decode(output);
        SCOPED_TRACE(c.codec);
        ASSERT_EQ(media.streams.size(), 2U);
        const decoded::Stream& video = media.streams[0].video ? media.streams[0] : media.streams[1];
        const decoded::Stream& audio = media.streams[0].video ? media.streams[1] : media.streams[0];
        EXPECT_EQ(video.codec, c.codec);
        EXPECT_EQ(video.profile, c.profile);  // H.264 High; ProRes 422 LT
        EXPECT_EQ(video.width, 64);
        EXPECT_EQ(audio.codec, "aac");
        EXPECT_EQ(audio.sampleRate, 48000);
        EXPECT_EQ(media.pictures.size(), 15U);
        const auto key = media.metadata.find("com.zelvo.content-type");
        if (c.kind == VideoContentKind::none) {
            EXPECT_EQ(key, media.metadata.end());
        } else {
            ASSERT_NE(key, media.metadata.end());
            EXPECT_EQ(key->second, rawValue(c.kind));
        }
    }
}

// A screen-and-camera project whose screen file is gone, or is something other than a movie, fails
// before any frame with the file's name; a hidden layer's media is not needed.
TEST(ExportRenderTest, VisibleLayerWithMissingOrUnreadableMediaFailsTheExport) {
    TestFolder folder;
    const auto camera = screenMovie(folder, 15);
    const auto fifo = folder.file("screen_fifo.mov");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    writeText(folder.file("screen_text.mov"), "not a movie");
    struct Case {
        const char* file;  // nothing: the layer names no file
        std::string error;
    };
    const auto unreadable = [](const std::string& name) {
        return "The media file \"" + name + "\" of layer \"Display\" is missing or cannot be read. Re-link it or "
               "remove the layer.";
    };
    const Case cases[] = {
        {"screen_gone.mov", unreadable("screen_gone.mov")},
        {"screen_fifo.mov", unreadable("screen_fifo.mov")},
        {"screen_text.mov", unreadable("screen_text.mov")},
        {nullptr, "The layer \"Display\" has no media file. Re-link it or remove the layer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        ExportSnapshot snapshot = snapshotOf(camera, 0.5);
        VideoLayer display;
        display.name = "Display";
        display.source.type = CapturedSourceType::screen;
        if (c.file) display.source.fileURL = folder.file(c.file);
        snapshot.layers.insert(snapshot.layers.begin(), display);
        snapshot.layers.back().name = "Camera";
        snapshot.layers.back().source.type = CapturedSourceType::camera;
        const auto output = folder.file("out.mp4");
        try {
            render(snapshot, settingsFor(output), output);
            ADD_FAILURE() << "the export went on without the screen";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), static_cast<int>(ExportError::missingLayerMedia));
            EXPECT_EQ(e.description(), c.error);
        }
        EXPECT_FALSE(std::filesystem::exists(output));

        snapshot.layers.front().isVisible = false;
        render(snapshot, settingsFor(output), output);
        EXPECT_EQ(decoded::decode(output).pictures.size(), 15U);
        std::filesystem::remove(output);
    }
}

// An export killed while it writes leaves its partial file beside the output (of any size) in a
// folder nothing may export into again. The next launch's clean-up of the journal of writes
// removes it and keeps the old movie.
TEST(ExportRenderTest, AnExportKilledMidwayLeavesNothingAfterTheNextLaunch) {
    TestFolder folder;
    const auto movie = screenMovie(folder, 90);
    const auto journal = folder.file("state") / "writes";
    std::filesystem::create_directory(folder.file("out"));
    const auto output = folder.file("out") / "movie.mp4";
    writeText(output, "old movie");

    EXPECT_EXIT(
        {
            WriteJournal::setFolder(journal);
            ExportCancellation cancellation;
            // Killed at the first frame written: the partial file exists by then.
            renderAndExport(snapshotOf(movie, 3.0), settingsFor(output), output, cancellation,
                            [](double) { ::kill(::getpid(), SIGKILL); });
        },
        ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_EQ(fileCount(folder.file("out")), 2U);  // the old movie and the partial file
    ASSERT_EQ(fileCount(journal), 1U);

    EXPECT_EQ(removeJournaledLeftovers(journal, {kPartialFileLeftover}), 1);
    EXPECT_EQ(fileCount(folder.file("out")), 1U);
    EXPECT_EQ(readText(output), "old movie");
    EXPECT_EQ(fileCount(journal), 0U);
}

TEST(ExportRenderTest, CancelInThePumpLeavesTheOldFile) {
    TestFolder folder;
    const auto movie = screenMovie(folder, 90);
    std::filesystem::create_directory(folder.file("out"));
    const auto output = folder.file("out") / "movie.mp4";
    writeText(output, "old movie");
    ExportCancellation cancellation;
    try {
        renderAndExport(snapshotOf(movie, 3.0), settingsFor(output), output, cancellation,
                        [&](double) { cancellation.cancel(); });
        ADD_FAILURE() << "the render went on after the cancel";
    } catch (const Error& e) {
        EXPECT_TRUE(isExportCancellation(e)) << e.descriptionWithDomain();
    }
    EXPECT_EQ(readText(output), "old movie");
    EXPECT_EQ(fileCount(folder.file("out")), 1U);
}

TEST(ExportRenderTest, CancelDuringTheGifConversionLeavesTheOldFile) {
    TestFolder folder;
    const auto movie = screenMovie(folder, 60);
    std::filesystem::create_directory(folder.file("out"));
    const auto output = folder.file("out") / "movie.gif";
    writeText(output, "old gif");
    ExportCancellation cancellation;
    int frames = 0;
    try {
        GIFConverter::convert(
            movie, output, {15, 640, 0},
            [&](double) {
                if (++frames == 3) cancellation.cancel();
            },
            cancellation);
        ADD_FAILURE() << "the conversion went on after the cancel";
    } catch (const Error& e) {
        EXPECT_TRUE(isExportCancellation(e)) << e.descriptionWithDomain();
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(readText(output), "old gif");
    EXPECT_EQ(fileCount(folder.file("out")), 1U);
}

// The service, run to its end on a live main thread.
class ExportServiceTest : public ::testing::Test {
protected:
    ExportServiceTest() {
        std::filesystem::create_directory(folder.file("out"));
        environment.temporaryFolder = folder.file("tmp");
        environment.logFolder = folder.file("logs");
    }

    std::optional<ExportService::Outcome> runToEnd(ExportService& service, const ExportSnapshot& snapshot,
                                                   const ExportSettings& settings,
                                                   bool cancelAtOnce = false) {
        std::optional<ExportService::Outcome> outcome;
        QObject::connect(&service, &ExportService::exportEnded,
                         [&](ExportService::Outcome o) { outcome = o; });
        QObject::connect(&service, &ExportService::progressChanged, [&](double p) { progress.push_back(p); });
        // The main thread keeps answering its event loop from the start to the end.
        const test::ScopedStallCheck stallCheck;
        service.exportProject(snapshot, settings);
        if (cancelAtOnce) service.cancelExport();
        const QDeadlineTimer bound(60'000);
        while (!outcome && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return outcome;
    }

    TestFolder folder;
    ExportService::Environment environment;
    std::vector<double> progress;
};

TEST_F(ExportServiceTest, GifExportConvertsTheIntermediateAndRemovesIt) {
    const auto movie = screenMovie(folder, 60);
    const auto output = folder.file("out") / "clip.gif";
    ExportService service(environment);
    const auto outcome = runToEnd(service, snapshotOf(movie, 2.0), settingsFor(output, VideoFormat::gif));
    ASSERT_EQ(outcome, ExportService::Outcome::finished) << service.error().value_or("");
    EXPECT_FALSE(service.isExporting());
    EXPECT_EQ(service.progress(), 1.0);
    EXPECT_EQ(service.exportedURL(), output);
    EXPECT_FALSE(service.error());
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    // The conversion's share: from 0.9 up, one step per GIF frame.
    EXPECT_NE(std::find(progress.begin(), progress.end(), 0.9), progress.end());

    const decoded::Media gif = decoded::decode(output);
    EXPECT_EQ(gif.pictures.size(), 30U);  // 2 s at 15 frames a second
    EXPECT_EQ(gif.pictures[0].pixels->width(), 64);
    EXPECT_EQ(fileCount(folder.file("tmp")), 0U);  // the intermediate movie is gone
    EXPECT_EQ(fileCount(folder.file("out")), 1U);
}

// A killed GIF export leaves its partial GIF beside the output and its intermediate movie (or that
// movie's partial file) in the private temporary folder. The next export removes the partial files
// where it writes; the intermediates go at the program's start.
TEST_F(ExportServiceTest, LeftoversOfKilledExportsGoAtTheNextExportAndAtStart) {
    const auto movie = screenMovie(folder, 30);
    const auto tmp = folder.file("tmp");
    std::filesystem::create_directories(tmp / "session-4F2A");
    writeText(tmp / "session-4F2A/screen.mov", "a recording");
    const std::string intermediate = "gif_intermediate_0F8FAD5B-D9CB-469F-A165-70867728950E.mp4";
    writeText(tmp / intermediate, "killed during the conversion");
    writeText(tmp / ".gif_intermediate_7C9E6679-7425-40DE-944B-E07FC1F90AE7.mp4.Ab3dE9.part",
              "killed during the render");
    writeText(tmp / "gif_intermediate_notes.mp4", "not a name of ours");
    writeText(folder.file("out") / ".clip.gif.zZ09aa.part", "killed gif");

    ExportService service(environment);
    const auto output = folder.file("out") / "clip.gif";
    ASSERT_EQ(runToEnd(service, snapshotOf(movie, 1.0), settingsFor(output, VideoFormat::gif)),
              ExportService::Outcome::finished)
        << service.error().value_or("");
    EXPECT_EQ(fileCount(folder.file("out")), 1U);
    EXPECT_EQ(fileCount(tmp), 3U);  // the session, the old intermediate and the notes
    EXPECT_TRUE(std::filesystem::exists(tmp / intermediate));

    removeExportLeftovers(tmp);
    EXPECT_EQ(fileCount(tmp), 2U);
    EXPECT_EQ(readText(tmp / "session-4F2A/screen.mov"), "a recording");
    EXPECT_EQ(readText(tmp / "gif_intermediate_notes.mp4"), "not a name of ours");
    removeExportLeftovers(folder.file("none"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("none")));
}

// A temporary folder with no room (here: a file-size limit, which fails writes as a full disk does)
// names the folder in the error, not the working movie's internal name.
TEST_F(ExportServiceTest, AGifExportWithNoRoomForItsWorkingMovieNamesTheTemporaryFolder) {
    const auto movie = screenMovie(folder, 60);
    const auto output = folder.file("out") / "clip.gif";
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ExportService service(environment);
    const auto outcome = runToEnd(service, snapshotOf(movie, 2.0), settingsFor(output, VideoFormat::gif));
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(outcome, ExportService::Outcome::failed);
    const std::string error = service.error().value_or("");
    EXPECT_EQ(error.rfind("The GIF could not be prepared in the temporary folder \"" +
                              folder.file("tmp").string() + "\": ",
                          0),
              0U)
        << error;
    EXPECT_EQ(error.find("gif_intermediate"), std::string::npos) << error;
    EXPECT_EQ(fileCount(folder.file("tmp")), 0U);
    EXPECT_EQ(fileCount(folder.file("out")), 0U);
}

TEST_F(ExportServiceTest, CancelBeforeThePumpKeepsTheOldFileAndSaysNothing) {
    const auto movie = screenMovie(folder, 90);
    for (const VideoFormat format : {VideoFormat::mp4, VideoFormat::gif}) {
        const auto output = folder.file("out") / ("movie" + extensionOf(format));
        writeText(output, "old");
        environment.diagnostics = true;
        ExportService service(environment);
        const auto outcome = runToEnd(service, snapshotOf(movie, 3.0), settingsFor(output, format), true);
        ASSERT_EQ(outcome, ExportService::Outcome::cancelled);
        EXPECT_FALSE(service.isExporting());
        EXPECT_EQ(service.progress(), 1.0);
        EXPECT_FALSE(service.exportedURL());
        EXPECT_FALSE(service.error());
        EXPECT_EQ(readText(output), "old");
        EXPECT_FALSE(std::filesystem::exists(folder.file("logs") / "tarnwick_export.log"));
        if (std::filesystem::exists(folder.file("tmp"))) {
            EXPECT_EQ(fileCount(folder.file("tmp")), 0U);
        }
    }
    EXPECT_EQ(fileCount(folder.file("out")), 2U);
}

TEST_F(ExportServiceTest, FailureGivesItsTextAndTheReportOnlyWithDiagnostics) {
    for (const bool diagnostics : {false, true}) {
        environment.diagnostics = diagnostics;
        ExportService service(environment);
        ExportSnapshot snapshot = snapshotOf(folder.file("gone.mov"), 2.0);
        const auto outcome = runToEnd(service, snapshot, settingsFor(folder.file("out") / "movie.mp4"));
        ASSERT_EQ(outcome, ExportService::Outcome::failed);
        EXPECT_EQ(service.error(),
                  "The media file \"gone.mov\" of layer \"Screen\" is missing or cannot be read. Re-link it "
                  "or remove the layer. [Zelvo.ExportError 5]");
        EXPECT_FALSE(service.isExporting());
        EXPECT_FALSE(service.exportedURL());
        const auto report = folder.file("logs") / "tarnwick_export.log";
        ASSERT_EQ(std::filesystem::exists(report), diagnostics);
        if (diagnostics) {
            EXPECT_EQ(readText(report),
                      "EXPORT FAILED: The media file \"gone.mov\" of layer \"Screen\" is missing or cannot be "
                      "read. Re-link it or remove the layer. [Zelvo.ExportError 5]\n"
                      "layer 'Screen' type=screen visible=true exists=false size=-1 file=gone.mov\n");
            EXPECT_EQ(std::filesystem::status(report).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
    }
    EXPECT_EQ(fileCount(folder.file("out")), 0U);
}

TEST_F(ExportServiceTest, NoOutputPathSetsOnlyTheError) {
    ExportService service(environment);
    ExportSettings settings = settingsFor(folder.file("x.mp4"));
    settings.outputURL.reset();
    service.exportProject(ExportSnapshot{}, settings);
    EXPECT_EQ(service.error(), "No output path selected.");
    EXPECT_FALSE(service.isExporting());
    EXPECT_EQ(service.progress(), 0.0);
}

// A screen recording as people make one: a wallpaper with a column of icons, a window of text
// lines with a line being typed into it, dragged aside for half a second, and the pointer moving
// all along; `frames` pictures at 30 fps, nearly lossless.
std::filesystem::path deskRecording(const TestFolder& folder, int width, int height, int frames) {
    const auto path = folder.file("desk.mov");
    MovieWriterSettings settings;
    settings.container = MovieContainer::Mov;
    VideoSettings video;
    video.width = width;
    video.height = height;
    video.frameRate = {30, 1};
    video.averageBitRate = 200'000'000;
    settings.video = video;
    MovieWriter writer(path, settings);
    if (!writer.startWriting()) throw std::runtime_error("the recording cannot be written");
    writer.startSession(MediaTime::zero());
    // Glyph-like marks in rows, as icons and text make them.
    const auto mark = [](int x, int y, std::uint32_t seed) {
        const std::uint32_t h = (std::uint32_t(x / 3) * 73856093u) ^ (std::uint32_t(y / 4) * 19349663u) ^ seed;
        return (h % 7) < 3 && (y % 16) < 11;
    };
    for (int k = 0; k < frames; ++k) {
        auto frame = PixelBuffer::create(width, height);
        const int dragged = std::clamp(k - 30, 0, 15) * 8;
        const int left = width / 8 + dragged, top = height / 4, w = width / 2, h = height / 2;
        const int typed = 6 * (k / 3);  // a character each tenth of a second
        const int pointerX = width / 3 + 5 * k, pointerY = height / 2 + 2 * k;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y));
            for (int x = 0; x < width; ++x) {
                if (x >= pointerX && x < pointerX + 12 && y >= pointerY && y < pointerY + 18 &&
                    x - pointerX <= (y - pointerY)) {
                    row[x] = 0xff000000u;
                    continue;
                }
                const bool inWindow = x >= left && x < left + w && y >= top && y < top + h;
                if (!inWindow) {
                    const bool icon = x >= 16 && x < 64 && (y % 80) >= 16 && (y % 80) < 64;
                    row[x] = icon ? 0xff40a0e0u - std::uint32_t(y / 80) * 0x1000u
                                  : 0xff203050u + (std::uint32_t(x * 40 / width) << 8) + std::uint32_t(y * 60 / height);
                    continue;
                }
                const int wx = x - left, wy = y - top;
                // Lines of text on the window's upper part, the line being typed below them.
                const bool lines = wy > 20 && wy < h / 2 && wx > 16 && wx < w - 40 && mark(wx, wy, 5);
                const bool text = lines || (wy >= h - 40 && wy < h - 28 && wx > 16 && wx < 16 + typed && mark(wx, wy, 9));
                row[x] = text ? 0xff202020u : 0xfff4f4f4u;
            }
        }
        if (!writer.waitUntilReady(MediaKind::Video) || !writer.appendVideo(frame, MediaTime(k, 30)))
            throw std::runtime_error("the recording cannot be written");
    }
    writer.markAsFinished(MediaKind::Video);
    writer.finishWriting();
    if (writer.waitUntilDone() != MovieWriter::Status::Completed) throw std::runtime_error("unfinished recording");
    return path;
}

// The dialog's estimate against what exports of a screen recording weigh, at the size, frame
// rate and class each was made with.
TEST(ExportSizeEstimate, IsNearWhatExportsOfAScreenRecordingWeigh) {
    TestFolder folder;
    const auto movie = deskRecording(folder, 1280, 720, 90);
    struct Case {
        VideoResolution size;
        double fps;
        VideoBitrate bitrate;
    };
    const Case cases[] = {
        {{1280, 720}, 30, VideoBitrate::veryHigh},
        {{1280, 720}, 60, VideoBitrate::medium},
        {{640, 360}, 30, VideoBitrate::high},
    };
    const double length = 3;
    for (const Case& c : cases) {
        ExportSnapshot snapshot = snapshotOf(movie, length);
        snapshot.background.contentPadding = 0.055;  // the usual look: the screen over a backdrop
        snapshot.background.contentCornerRadius = 12;
        const auto output = folder.file("out.mp4");
        ExportSettings settings = settingsFor(output, VideoFormat::mp4, c.bitrate);
        settings.resolution = c.size;
        settings.frameRate = c.fps;
        render(snapshot, settings, output);
        const double real = double(std::filesystem::file_size(output));
        const double estimate = double(estimatedExportBytes(settings, length, false));
        SCOPED_TRACE(std::to_string(c.size.width) + "@" + std::to_string(int(c.fps)) + ": " +
                     std::to_string(real) + " bytes written, " + std::to_string(estimate) + " estimated");
        EXPECT_GT(estimate, real / 2);
        EXPECT_LT(estimate, real * 2);
    }
}

}  // namespace
}  // namespace zelvo
