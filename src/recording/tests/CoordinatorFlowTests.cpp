// The desktop coordinator over scripted capture seams: what a start runs and in which order, what a
// failed start leaves running (nothing), the stop's order and what it keeps, and how stop and
// discard keep out of each other's way.

#include "CoordinatorHarness.h"

#include "platform/media/tests/FixtureMedia.h"

#include "capture/ScreenStreamWriter.h"
#include "platform/capture/CaptureError.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/testing/LogCapture.h"
#include "platform/media/Asset.h"
#include "platform/media/FolderSpaceLimit.h"

#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CoordinatorHarness;

// Room for the files' starts and a few seconds of the take's sound, far from a real disk's.
constexpr std::uint64_t kFullDiskRoom = 128 * 1024;

std::vector<std::string> entryNames(const DesktopRecordingCoordinator& c) {
    std::vector<std::string> names;
    for (const auto& item : c.screenSourceURLs()) names.push_back(item.entry.displayName);
    return names;
}

template <typename Streams>
bool allStopped(const Streams& streams) {
    return std::all_of(streams.begin(), streams.end(), [](const auto& s) { return s->isStopped(); });
}

std::size_t lineIndex(const std::vector<std::string>& lines, std::string_view fragment) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(fragment) != std::string::npos) return i;
    return lines.size();
}

std::string errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(DesktopCoordinator, InstantStartRunsEverySourceAndTheStopEndsThemInOrder) {
    CoordinatorHarness h;
    auto& c = h.make();
    h.prepare();
    c.setSelectedCameraDeviceID("cam-1");
    ASSERT_EQ(c.recordingMode(), RecordingMode::instant);

    h.run(c.startRecording());
    ASSERT_TRUE(c.temporaryDirectory());
    const fs::path folder = *c.temporaryDirectory();
    EXPECT_TRUE(folder.filename().string().starts_with("Zelvo_"));
    EXPECT_EQ(folder.parent_path(), h.sessionRoot);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    // Both displays, named in order, framed together.
    EXPECT_EQ(entryNames(c), (std::vector<std::string>{"Display 1", "Display 2"}));
    EXPECT_EQ(c.captureRect(), (Rect{{0, 0}, {640, 180}}));
    EXPECT_EQ(c.screenSourceOrigins().size(), 2u);
    EXPECT_TRUE(h.screen->streams[0]->request().configuration.showsCursor);

    // The compositor writes into the session folder and sees only the primary display's frames.
    ASSERT_EQ(h.compositors.size(), 1u);
    auto compositor = h.compositors[0];
    ASSERT_TRUE(compositor->startedAt);
    EXPECT_EQ(compositor->startedAt->parent_path(), folder);
    EXPECT_TRUE(compositor->startedAt->filename().string().starts_with("Zelvo Instant Mode "));
    EXPECT_EQ(c.liveCompositor(), compositor);
    // Frames of the take are stamped from its start on, on the clock the take runs by.
    h.screen->streams[1]->deliver(ScreenFrame{PixelBuffer::create(64, 36), h.clock.now(), FrameStatus::Complete});
    EXPECT_EQ(compositor->frames, 0);
    h.screen->streams[0]->deliver(ScreenFrame{PixelBuffer::create(64, 36), h.clock.now(), FrameStatus::Complete});
    EXPECT_EQ(compositor->frames, 1);
    ASSERT_TRUE(h.drawing.observer);
    const auto handed = std::make_shared<const std::vector<DrawingStroke>>(1);
    h.drawing.observer(handed);
    // The list goes over as it is, without a copy.
    EXPECT_EQ(compositor->eventStore().strokes(), handed);

    // Microphone with captions, camera with its bubble.
    ASSERT_EQ(h.audio->streams.size(), 1u);
    ASSERT_TRUE(c.audioRecordingURL());
    EXPECT_TRUE(c.audioRecordingURL()->filename().string().starts_with("audio_"));
    ASSERT_EQ(h.transcribers.size(), 1u);
    EXPECT_TRUE(h.transcribers[0]->started);
    EXPECT_EQ(h.tracked, (std::vector<std::string>{"Live Transcription Started"}));
    ASSERT_EQ(h.cameras->streams.size(), 1u);
    EXPECT_EQ(h.bubble.shows, 1);
    ASSERT_TRUE(c.cameraSourceID());

    // The take's record, by which a take killed before its stop is found again.
    ASSERT_TRUE(fs::exists(folder / "take.json"));
    {
        std::ifstream in(folder / "take.json");
        const auto record = decodeText<RecordingSession>(std::string{std::istreambuf_iterator<char>(in), {}});
        ASSERT_EQ(record.capturedSources.size(), 3u);
        EXPECT_EQ(record.capturedSources[2].type, CapturedSourceType::camera);
        EXPECT_EQ(record.microphoneAudioURL, c.audioRecordingURL());
        EXPECT_EQ(record.temporaryDirectory, folder);
    }

    // The clock counts from the start, pauses left out.
    h.timers.advance(2s);
    EXPECT_NEAR(c.elapsedTime(), 2.0, 1e-9);
    EXPECT_TRUE(c.pauseRecording());
    EXPECT_FALSE(c.pauseRecording());
    h.timers.advance(5s);
    EXPECT_TRUE(c.resumeRecording());
    h.timers.advance(1s);
    EXPECT_NEAR(c.elapsedTime(), 3.0, 1e-9);

    // What has stopped when the microphone stops and when the captions are collected.
    std::vector<std::string> lines;
    bool screenAndCameraBeforeMic = false, micBeforeCaptions = false;
    setLogSink([&](std::string_view line) {
        lines.emplace_back(line);
        if (line.starts_with("[AudioService] stopRecording called"))
            screenAndCameraBeforeMic = allStopped(h.screen->streams) && allStopped(h.cameras->streams) &&
                                       !h.audio->streams[0]->isStopped();
        if (line.starts_with("[RC] Live transcription finished"))
            micBeforeCaptions = h.audio->streams[0]->isStopped();
    });
    h.transcribers[0]->segments.resize(1);  // recognised so far, perhaps not all
    // The stop tells how far it has come, from its first step to the finished movie.
    std::vector<double> progress;
    const QMetaObject::Connection following = QObject::connect(&c, &RecordingCoordinator::changed, [&] {
        if (const auto done = c.stopProgress(); done && (progress.empty() || progress.back() != *done))
            progress.push_back(*done);
    });
    const RecordingSession session = h.run(c.stopRecording());
    QObject::disconnect(following);
    setLogSink({});
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FALSE(c.stopProgress());
    EXPECT_TRUE(screenAndCameraBeforeMic);
    EXPECT_TRUE(micBeforeCaptions);
    EXPECT_FALSE(fs::exists(folder / "take.json"));
    EXPECT_NEAR(session.duration, 3.0, 1e-9);
    EXPECT_TRUE(allStopped(h.screen->streams));
    EXPECT_TRUE(allStopped(h.audio->streams));
    EXPECT_TRUE(allStopped(h.cameras->streams));
    // The card waits for no captions; the editor transcribes the take if it is opened there.
    EXPECT_EQ(h.transcribers[0]->finishTimeouts, (std::vector<double>{0}));
    EXPECT_TRUE(session.liveTranscriptionSegments.empty());
    EXPECT_EQ(h.tracked.back(), "Live Transcription Completed");
    EXPECT_EQ(compositor->finishCalls, 1);
    EXPECT_FALSE(c.liveCompositor());
    EXPECT_FALSE(h.drawing.observer);
    const std::size_t micStop = lineIndex(lines, "[AudioService] stopRecording called");
    const std::size_t latency = lineIndex(lines, "[RC] Mic audio latency: 0.000s");
    const std::size_t captions =
        lineIndex(lines, "[RC] Live transcription finished: 0 segments, 2 rotations");
    EXPECT_LT(micStop, latency);
    EXPECT_LT(latency, captions);
    EXPECT_LT(captions, lines.size());
    EXPECT_TRUE(fs::exists(folder));  // a stop deletes nothing
    EXPECT_EQ(session.temporaryDirectory, folder);
}

TEST(DesktopCoordinator, AFailedStartStopsEverythingItHadStarted) {
    struct Case {
        const char* name;
        std::function<void(CoordinatorHarness&)> arrange;
        std::string error;
        bool folderMade;
        bool screenAuthorized = true;
    };
    const Case cases[] = {
        {"screen permission missing",
         [](CoordinatorHarness& h) {
             h.screen->failingContentRequests = 100;
             h.moveTimers = true;
         },
         "No display available to record.", false, false},
        {"display selection matches nothing",
         [](CoordinatorHarness& h) { h.coordinator().setSelectedDisplayIDs({77}); },
         "No display available to record.", true},
        {"screen stream cannot start",
         [](CoordinatorHarness& h) { h.screen->startFailure = Error("Zelvo.Test", 1, "screen refused"); },
         "screen refused", true},
        {"camera cannot start",
         [](CoordinatorHarness& h) {
             h.coordinator().setSelectedCameraDeviceID("cam-1");
             h.cameras->startFailure = captureError(CaptureErrorCode::VideoDeviceNotFound);  // unplugged
         },
         "", true},
        {"device cannot start",
         [](CoordinatorHarness& h) {
             h.coordinator().setScreenSourceMode(
                 ScreenSourceMode{ScreenSourceMode::Device{test::videoDevice("phone-1", "iPhone")}});
             h.devices->startFailure = Error("Zelvo.Test", 3, "device refused");
         },
         "device refused", true},
        {"imported movie missing",
         [](CoordinatorHarness& h) {
             h.coordinator().setScreenSourceMode(
                 ScreenSourceMode{ScreenSourceMode::ImportedVideo{(h.root / "missing.mov").string()}});
         },
         "The file \"missing.mov\" does not exist.", true},
        {"imported movie damaged",
         [](CoordinatorHarness& h) {
             const fs::path movie = h.root / "Broken.mov";
             fixture::writeMovie(movie, fixture::MovieSpec{});
             fs::resize_file(movie, fs::file_size(movie) / 2);
             h.coordinator().setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::ImportedVideo{movie.string()}});
         },
         "The movie \u201cBroken.mov\u201d is damaged and can\u2019t be read. Choose another file.", true},
        {"imported file is not a movie",
         [](CoordinatorHarness& h) {
             const fs::path file = h.root / "Notes.mp4";
             std::ofstream(file) << "shopping list";
             h.coordinator().setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::ImportedVideo{file.string()}});
         },
         "The file \"Notes.mp4\" is not a movie, sound or image Zelvo can open.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoordinatorHarness h;
        auto& coordinator = h.make();
        h.prepare(c.screenAuthorized);
        c.arrange(h);
        const std::string error = errorText([&] { h.run(coordinator.startRecording()); });
        ASSERT_FALSE(error.empty());
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_TRUE(allStopped(h.screen->streams));
        EXPECT_TRUE(allStopped(h.audio->streams));
        EXPECT_TRUE(allStopped(h.cameras->streams));
        EXPECT_TRUE(allStopped(h.devices->streams));
        for (const auto& t : h.transcribers) EXPECT_EQ(t->finishTimeouts.size(), 1u);
        for (const auto& comp : h.compositors) EXPECT_EQ(comp->finishCalls, comp->startedAt ? 1 : 0);
        EXPECT_FALSE(coordinator.liveCompositor());
        EXPECT_EQ(h.timers.activeCount(), 0u);  // no clock, no cursor sampling
        EXPECT_EQ(coordinator.temporaryDirectory().has_value(), c.folderMade);
        EXPECT_FALSE(coordinator.isBusy());
        // The next take starts normally.
        h.screen->startFailure.reset();
        h.cameras->startFailure.reset();
        h.devices->startFailure.reset();
        h.screen->failingContentRequests = 0;
        coordinator.setSelectedDisplayIDs({});
        coordinator.setScreenSourceMode(ScreenSourceMode{});
        h.run(coordinator.startRecording());
        EXPECT_TRUE(coordinator.isBusy());
        h.run(coordinator.stopRecording());
    }
}

TEST(DesktopCoordinator, AnImportedMovieIsCopiedInSizedUprightAndPlayedWithTheTake) {
    CoordinatorHarness h;
    const fs::path movie = h.root / "Holiday.clip.mov";
    fs::create_directories(h.root);
    fixture::MovieSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.rotationDegrees = 90;  // shown upright as 360 x 640
    fixture::writeMovie(movie, spec);
    auto& c = h.make();
    h.prepare();
    c.setRecordingMode(RecordingMode::editLater);
    c.setImportedVideoURL(movie);
    c.setSourceMode(ScreenSourceKind::importedVideo);
    ASSERT_EQ(c.sourceMode(), ScreenSourceKind::importedVideo);
    h.run(c.startRecording());

    ASSERT_EQ(c.screenSourceURLs().size(), 1u);
    const auto& item = *c.screenSourceURLs().begin();
    EXPECT_EQ(item.entry.type, CapturedSourceType::importedVideo);
    EXPECT_EQ(item.entry.displayName, "Holiday.clip");
    EXPECT_EQ(item.entry.nativeSize, (Size{360, 640}));
    EXPECT_EQ(item.entry.fileURL.parent_path(), *c.temporaryDirectory());
    EXPECT_TRUE(item.entry.fileURL.filename().string().starts_with("imported_"));
    EXPECT_EQ(item.entry.fileURL.extension(), ".mov");
    EXPECT_NE(item.entry.fileURL.stem().string().substr(9), item.id.toString());  // its own id
    EXPECT_EQ(fs::file_size(item.entry.fileURL), fs::file_size(movie));
    EXPECT_EQ(c.captureRect(), (Rect{{0, 0}, {360, 640}}));
    EXPECT_TRUE(h.screen->streams.empty());
    ASSERT_EQ(h.playerRequests.size(), 1u);
    EXPECT_EQ(h.playerRequests[0].movie, movie);
    EXPECT_EQ(h.playerRequests[0].contentSize, (Size{360, 540}));
    EXPECT_EQ(h.playerRequests[0].title, "Imported Video \u2014 Holiday.clip.mov");

    c.pauseRecording();
    c.resumeRecording();
    h.run(c.stopRecording());
    EXPECT_EQ(h.playerCalls, (std::vector<std::string>{"pause", "play", "pause", "close"}));
}

TEST(DesktopCoordinator, APhoneTakeHasThePlaceholderSizeAndNoDesktopArea) {
    CoordinatorHarness h;
    h.devices->deviceList = {test::videoDevice("phone-1", "iPhone")};
    auto& c = h.make();
    h.prepare();
    c.setRecordingMode(RecordingMode::editLater);
    c.setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::Device{test::videoDevice("phone-1", "iPhone")}});
    h.run(c.startRecording());
    ASSERT_EQ(c.screenSourceURLs().size(), 1u);
    const auto& item = *c.screenSourceURLs().begin();
    EXPECT_EQ(item.entry.displayName, "iPhone");
    EXPECT_EQ(item.entry.nativeSize, (Size{1920, 1080}));
    EXPECT_EQ(item.entry.fileURL.filename().string(), "device_" + item.id.toString() + ".mov");
    EXPECT_EQ(c.deviceSourceID(), item.id);
    EXPECT_EQ(c.primaryScreenSourceID(), item.id);
    EXPECT_TRUE(c.captureRect().isEmpty());
    EXPECT_EQ(h.devices->streams.size(), 1u);
    h.timers.advance(100ms);
    EXPECT_TRUE(c.capturedCursorEvents().empty());  // a phone's picture is on no part of this desktop
    h.run(c.stopRecording());
    EXPECT_TRUE(allStopped(h.devices->streams));
}

TEST(DesktopCoordinator, MicrophoneAndCaptionFailuresAreNotFatal) {
    CoordinatorHarness h;
    auto& c = h.make();
    h.prepare();
    h.audio->startFailure = Error("Zelvo.Test", 4, "mic refused");
    testing::LogCapture logs;
    h.run(c.startRecording());
    EXPECT_FALSE(c.audioRecordingURL());
    EXPECT_TRUE(logs.contains("[RC] \u274c Audio start FAILED: "));
    EXPECT_TRUE(h.transcribers.empty());  // no microphone, no captions

    h.run(c.stopRecording());
    h.audio->startFailure.reset();
    h.speechAuthorized = false;
    h.run(c.startRecording());
    EXPECT_TRUE(c.audioRecordingURL());
    EXPECT_TRUE(logs.contains("[RC] Live transcription unavailable (speechAuthorized=0)"));
    h.run(c.stopRecording());
}

TEST(DesktopCoordinator, AStoppedSourceDoesNotLoseTheOthers) {
    CoordinatorHarness h;
    auto& c = h.make();
    h.prepare();
    c.setRecordingMode(RecordingMode::editLater);
    c.setSelectedCameraDeviceID("cam-1");
    h.run(c.startRecording());
    // The camera is unplugged during the take.
    h.cameras->streams[0]->endWithError(Error("Zelvo.Test", 5, "camera gone"));
    // The take started at 100 s; the screens' first frames came 1.5 s later, too late to stand in
    // for the start.
    for (int i = 0; i < 10; ++i) h.deliverScreenFrames(101.5 + i / 30.0);
    const RecordingSession session = h.run(c.stopRecording());
    EXPECT_TRUE(allStopped(h.screen->streams));
    EXPECT_TRUE(allStopped(h.audio->streams));
    std::size_t screens = 0;
    for (const auto& source : session.capturedSources) {
        if (source.type != CapturedSourceType::screen) continue;
        ++screens;
        EXPECT_NEAR(session.startOffset(source.id), 1.5, 1e-4);
    }
    EXPECT_EQ(screens, 2u);
}

// A take on a disk that fills up: the first file that fails tells the take to stop, once, with the
// disk's message naming the takes folder, and the stop hands over what every file had whole: the
// screen, the system's sound and the microphone all play.
TEST(DesktopCoordinator, ATakeOnAFullDiskIsToldToStopAndKeepsWhatItRecorded) {
    CoordinatorHarness h;
    h.screen->content.displays = {test::display(1, 0, 64, 36)};
    h.systemAudio = std::make_shared<test::FakeAudioCapture>();
    h.systemAudio->systemAudioSource = "speakers.monitor";
    auto& c = h.make();
    h.prepare();
    c.setRecordingMode(RecordingMode::editLater);
    c.setSystemAudioMode(SystemAudioMode::allApps);
    std::vector<std::string> told;
    QObject::connect(&c, &RecordingCoordinator::interrupted,
                     [&](const QString& message) { told.push_back(message.toStdString()); });
    fs::create_directories(h.sessionRoot);
    const FolderSpaceLimit disk(h.sessionRoot, kFullDiskRoom);

    h.run(c.startRecording());
    ASSERT_EQ(h.screen->streams.size(), 1u);
    ASSERT_EQ(h.systemAudio->streams.size(), 1u);
    ASSERT_EQ(h.audio->streams.size(), 1u);
    ASSERT_TRUE(c.primaryScreenSourceID());
    auto screenWriter = c.screenService().writer(*c.primaryScreenSourceID());
    ASSERT_TRUE(screenWriter);
    // A thirtieth of a second of everything at a time, until the take is told to stop. The screen's
    // writer keeps pace with the sound's, as in a take, so that each gets its share of the disk.
    for (int k = 0; k < 30 * 60 && told.empty(); ++k) {
        const MediaTime at = h.clock.now();
        auto picture = PixelBuffer::create(64, 36);
        picture->fill(fixture::frameColour(k));
        h.screen->streams[0]->deliver(ScreenFrame{picture, at, FrameStatus::Complete});
        h.systemAudio->streams[0]->deliver(test::makeAudioBuffer(1600, at, 0.25f));
        h.audio->streams[0]->deliver(test::makeAudioBuffer(1600, at, 0.5f));
        h.clock.advance(std::chrono::nanoseconds(1'000'000'000 / 30));
        screenWriter->frameCount();
        QCoreApplication::processEvents();
    }
    screenWriter.reset();
    ASSERT_TRUE(h.spinUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told[0], "The disk is full: there is no room left in \u201c" + h.sessionRoot.string() +
                           "\u201d. The recording was stopped and keeps what it recorded until then. Free "
                           "some space before you record again.");

    const RecordingSession session = h.run(c.stopRecording());
    EXPECT_EQ(told.size(), 1u);
    const auto plays = [](const std::optional<fs::path>& file, MediaType type) {
        if (!file || !fs::exists(*file)) return false;
        const auto asset = Asset::open(*file);
        return !asset->tracks(type).empty() && asset->duration().seconds() > 0;
    };
    ASSERT_EQ(session.capturedSources.size(), 1u);
    EXPECT_TRUE(plays(session.capturedSources[0].fileURL, MediaType::Video));
    EXPECT_TRUE(plays(session.systemAudioURL, MediaType::Audio));
    EXPECT_TRUE(plays(session.microphoneAudioURL, MediaType::Audio));
    EXPECT_GT(session.duration, 0);
}

TEST(DesktopCoordinator, TheSecondOfTwoStopsIsRefusedAndNothingStopsTwice) {
    CoordinatorHarness h;
    auto& c = h.make();
    h.prepare();
    h.run(c.startRecording());
    std::optional<RecordingSession> first;
    bool firstDone = false;
    // The closure outlives its coroutine, which refers to it.
    auto stoppingBody = [&]() -> QCoro::Task<void> {
        first = co_await c.stopRecording();
        firstDone = true;
    };
    auto stopping = stoppingBody();
    EXPECT_EQ(errorText([&] { h.run(c.stopRecording()); }), "The recording is already stopping.");
    ASSERT_TRUE(h.spinUntil([&] { return firstDone; }));
    EXPECT_TRUE(first);
    EXPECT_EQ(errorText([&] { h.run(c.stopRecording()); }), "No recording is running.");
    EXPECT_EQ(errorText([&] { h.run(c.stopRecording()); }), "No recording is running.");
}

TEST(DesktopCoordinator, TheStopHoldsThePauseStateUntilTheLastSourceHasStopped) {
    CoordinatorHarness h;
    auto& c = h.make();
    h.prepare();
    c.setRecordingMode(RecordingMode::editLater);
    h.run(c.startRecording());
    ASSERT_EQ(h.transcribers.size(), 1u);
    auto mic = h.audio->streams.at(0);
    h.timers.advance(1s);
    c.pauseRecording();
    h.timers.advance(2s);
    c.resumeRecording();
    h.timers.advance(1s);
    c.pauseRecording();  // stopped while paused

    bool done = false;
    // The closure outlives its coroutine, which refers to it.
    auto stoppingBody = [&]() -> QCoro::Task<void> {
        co_await c.stopRecording();
        done = true;
    };
    auto stopping = stoppingBody();
    // The screen writers are finishing; the microphone still delivers, and its buffers of the
    // paused stretch must still be dropped.
    ASSERT_FALSE(done);
    EXPECT_TRUE(c.pauseFlag()->isPaused());
    EXPECT_EQ(c.pauseFlag()->totalPauseOffset().seconds(), 2.0);
    const int tapped = h.transcribers[0]->appended;
    mic->deliver(test::makeAudioBuffer(480, MediaTime::fromSeconds(104.5, 48000), 0.2f));
    EXPECT_EQ(h.transcribers[0]->appended, tapped);
    ASSERT_TRUE(h.spinUntil([&] { return done; }));
    EXPECT_FALSE(c.pauseFlag()->isPaused());
    EXPECT_EQ(c.pauseFlag()->totalPauseOffset().seconds(), 0.0);
    EXPECT_TRUE(c.isPaused());  // the shown state stays until the next take
}

TEST(DesktopCoordinator, DiscardDuringATakeStopsItsCaptureBeforeDeletingTheFolder) {
    CoordinatorHarness h;
    auto& c = h.make();
    h.prepare();
    c.setSelectedCameraDeviceID("cam-1");
    h.run(c.startRecording());
    const fs::path folder = *c.temporaryDirectory();
    h.deliverScreenFrames(100.1);

    c.discard();
    EXPECT_FALSE(c.temporaryDirectory());
    EXPECT_FALSE(c.isInitialized());
    EXPECT_EQ(c.elapsedTime(), 0);
    EXPECT_FALSE(c.liveCompositor());
    EXPECT_TRUE(c.screenSourceURLs().empty());
    EXPECT_TRUE(fs::exists(folder));  // the writers are still finishing
    // The restart waits for them, then begins a new take in a new folder.
    h.run(c.startRecording());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(allStopped(std::vector(h.screen->streams.begin(), h.screen->streams.begin() + 2)));
    EXPECT_TRUE(h.audio->streams[0]->isStopped());
    EXPECT_TRUE(h.cameras->streams[0]->isStopped());
    EXPECT_EQ(h.compositors[0]->finishCalls, 1);
    EXPECT_EQ(h.transcribers[0]->finishTimeouts, (std::vector<double>{0}));
    ASSERT_TRUE(c.temporaryDirectory());
    EXPECT_NE(*c.temporaryDirectory(), folder);
    EXPECT_EQ(c.liveCompositor(), h.compositors.back());

    // A second discard finds the running take, a third finds nothing.
    c.discard();
    c.discard();
    ASSERT_TRUE(h.spinUntil([&] { return !c.isBusy(); }));
    EXPECT_TRUE(allStopped(h.screen->streams));
    EXPECT_TRUE(fs::is_empty(h.sessionRoot) || !fs::exists(h.sessionRoot / folder.filename()));
}

TEST(DesktopCoordinator, DiscardWhileStoppingDeletesTheFolderOnlyAfterTheStop) {
    CoordinatorHarness h;
    auto& c = h.make();
    h.prepare();
    h.run(c.startRecording());
    const fs::path folder = *c.temporaryDirectory();
    std::string stopError;
    bool done = false;
    // The closure outlives its coroutine, which refers to it.
    auto stoppingBody = [&]() -> QCoro::Task<void> {
        try {
            co_await c.stopRecording();
        } catch (const std::exception& e) {
            stopError = e.what();
        }
        done = true;
    };
    auto stopping = stoppingBody();
    ASSERT_FALSE(done);
    c.discard();
    EXPECT_TRUE(fs::exists(folder));
    ASSERT_TRUE(h.spinUntil([&] { return done && !c.isBusy(); }));
    EXPECT_EQ(stopError, "The recording was discarded.");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(allStopped(h.screen->streams));
    EXPECT_TRUE(allStopped(h.audio->streams));
}

TEST(DesktopCoordinator, DiscardWhileStartingEndsTheStartAndLeavesNothingRunning) {
    CoordinatorHarness h;
    QPromise<bool> speech;
    h.speechAnswer = speech.future();
    auto& c = h.make();
    h.prepare();
    bool done = false;
    std::string startError;
    // The start waits for the speech authorisation with the screen and the microphone capturing.
    // The closure outlives its coroutine, which refers to it.
    auto startingBody = [&]() -> QCoro::Task<void> {
        try {
            co_await c.startRecording();
        } catch (const std::exception& e) {
            startError = e.what();
        }
        done = true;
    };
    auto starting = startingBody();
    // The writers open on a worker, the microphone starts on its queue: the loop turns meanwhile.
    ASSERT_TRUE(h.spinUntil([&] { return done || (!h.screen->streams.empty() && !h.audio->streams.empty()); }));
    ASSERT_FALSE(done);
    c.discard();
    speech.start();
    speech.addResult(true);
    speech.finish();
    ASSERT_TRUE(h.spinUntil([&] { return done && !c.isBusy(); }));
    EXPECT_EQ(startError, "The recording was discarded.");
    EXPECT_TRUE(allStopped(h.screen->streams));
    EXPECT_TRUE(allStopped(h.audio->streams));
    EXPECT_EQ(h.timers.activeCount(), 0u);
    EXPECT_TRUE(
        fs::is_empty(h.sessionRoot) ||
        std::none_of(fs::directory_iterator(h.sessionRoot), fs::directory_iterator(),
                     [](const auto& e) { return e.path().filename().string().starts_with("Zelvo_"); }));
}

TEST(DesktopCoordinator, InstantStartWithoutACompositorKeepsRecordingWithTheWarning) {
    struct Case {
        const char* name;
        bool available;
        std::optional<Error> failure;
        std::string warning;
    };
    const Case cases[] = {
        {"no live compositing", false, std::nullopt,
         "The instant file couldn't be started (Live compositing is not available). Your full recording is "
         "intact: open it in the editor."},
        {"writer refused", true, Error("Zelvo.Test", 6, "disk full"),
         "The instant file couldn't be started (disk full). Your full recording is intact: open it in the "
         "editor."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CoordinatorHarness h;
        h.compositorAvailable = k.available;
        h.compositorStartFailure = k.failure;
        auto& c = h.make();
        h.prepare();
        h.run(c.startRecording());
        EXPECT_EQ(c.instantStartFailureWarning(), k.warning);
        EXPECT_FALSE(c.liveCompositor());
        EXPECT_FALSE(h.drawing.observer);
        EXPECT_EQ(h.audio->streams.size(), 1u);
        const RecordingSession session = h.run(c.stopRecording());
        EXPECT_EQ(session.instantCompositeWarning, k.warning);
    }
}

TEST(DesktopCoordinator, SavedSettingsAreReadOnceAndWrittenOnEveryChange) {
    CoordinatorHarness h;
    h.defaults->setString("rc.recordingMode", "edit later");  // not the raw value: Instant
    h.defaults->setString("rc.systemAudioMode", "Record system audio from all apps");
    h.defaults->setString("rc.selectedMicDeviceID", "unplugged-mic");
    h.defaults->setInt("rc.countdownSeconds", 0);
    auto& c = h.make();
    h.prepare();
    EXPECT_TRUE(c.isInitialized());
    EXPECT_EQ(c.recordingMode(), RecordingMode::instant);
    EXPECT_EQ(c.settings().systemAudioMode, SystemAudioMode::allApps);
    EXPECT_EQ(c.countdownSeconds(), 0);
    // The unknown microphone left the automatic choice, which the store now holds.
    ASSERT_TRUE(c.audioService().selectedInput());
    EXPECT_EQ(h.defaults->stringValue("rc.selectedMicDeviceID", ""), "usb-mic");
    EXPECT_EQ(h.defaults->stringValue("rc.recordingMode", ""), "Instant");
    EXPECT_FALSE(h.defaults->contains("rc.selectedCameraDeviceID"));

    c.setSelectedCameraDeviceID("cam-1");
    EXPECT_EQ(h.defaults->stringValue("rc.selectedCameraDeviceID", ""), "cam-1");
    c.audioService().setSelectedInput(std::nullopt);
    EXPECT_EQ(h.defaults->stringValue("rc.selectedMicDeviceID", ""), "__none__");

    // A later initialisation reads nothing again; after a discard it does.
    h.defaults->setInt("rc.countdownSeconds", 5);
    h.prepare();
    EXPECT_EQ(c.countdownSeconds(), 0);
    c.discard();
    EXPECT_FALSE(c.isInitialized());
    h.prepare();
    EXPECT_EQ(c.countdownSeconds(), 5);
}

TEST(DesktopCoordinator, DiagnosticsWriteTheirFilesOnlyWhenSwitchedOn) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        CoordinatorHarness h;
        auto& c = h.make(on);
        h.prepare();
        h.run(c.startRecording());
        const fs::path folder = *c.temporaryDirectory();
        EXPECT_EQ(fs::exists(folder / "debug.txt"), on);
        EXPECT_EQ(fs::exists(folder / "debug_audio.txt"), on);
        EXPECT_EQ(fs::exists(folder / "audio_diag.txt"), on);
        EXPECT_EQ(fs::exists(h.sessionRoot / "audio_diag.txt"), on);
        h.run(c.stopRecording());
    }
}

}  // namespace
}  // namespace zelvo
