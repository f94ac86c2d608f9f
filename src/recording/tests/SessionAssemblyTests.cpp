#include "recording/SessionAssembly.h"

#include "platform/core/testing/LogCapture.h"
#include "platform/media/Asset.h"
#include "platform/media/tests/FixtureMedia.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <qcoro/qcorotask.h>

#include <fstream>

namespace zelvo {
namespace assemblytest {

// The coroutines await worker threads through Qt's event loop.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "zelvo-recording-tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

}  // namespace assemblytest
namespace {

using assemblytest::ensureApplication;

template <typename T>
T run(QCoro::Task<T> task) {
    ensureApplication();
    return QCoro::waitFor(std::move(task));
}

// A nested event loop cannot carry an exception out, so the error comes back as a value.
template <typename T>
QCoro::Task<std::optional<Error>> failureOf(QCoro::Task<T> task) {
    try {
        co_await task;
    } catch (const Error& error) {
        co_return error;
    }
    co_return std::nullopt;
}

void writeGarbage(const std::filesystem::path& file, std::size_t bytes) {
    std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
}

VideoDevice camera(std::string id, std::string name) {
    VideoDevice device;
    device.uniqueID = std::move(id);
    device.name = std::move(name);
    return device;
}

class SessionAssemblyTest : public ::testing::Test {
protected:
    fixture::TestFolder folder;
    testing::LogCapture logs;

    std::filesystem::path movie(const std::string& name, fixture::MovieSpec spec = {}) {
        spec.frameCount = 3;
        const auto file = folder.file(name);
        fixture::writeMovie(file, spec);
        return file;
    }
    std::filesystem::path tone(const std::string& name, double seconds = 1) {
        const auto file = folder.file(name);
        fixture::writeWav(file, 48000, 1, seconds);
        return file;
    }
    RecordedSourcesInput baseInput() {
        RecordedSourcesInput input;
        input.temporaryDirectory = folder.path();
        return input;
    }
};

TEST_F(SessionAssemblyTest, SourcesKeepTheirStartOrderWithTheCameraLast) {
    const Uuid display = Uuid::random(), window = Uuid::random(), device = Uuid::random();
    auto input = baseInput();
    input.sources.insert(window, {movie("window_W.mov"), CapturedSourceType::window, "Old name", {1, 1}});
    input.sources.insert(
        display, {folder.file("screen_missing.mov"), CapturedSourceType::screen, "Built-in", {2560, 1440}});
    input.sources.insert(device, {movie("device_D.mov"), CapturedSourceType::screen, "Phone", {1920, 1080}});
    // A second insert under one id replaces the entry in its place.
    input.sources.insert(window,
                         {folder.file("window_W.mov"), CapturedSourceType::window, "Editor", {800, 600}});
    input.origins[display] = {1920, 0};
    input.deviceSourceID = device;
    input.deviceFile = folder.file("device_D.mov");
    input.detectedDeviceResolution = {1170, 2532};
    input.cameraFile = movie("camera.mov");
    input.selectedCameraDeviceID = "usb-cam-2";
    input.availableCameras = {camera("usb-cam-1", "Front"), camera("usb-cam-2", "Desk Cam")};

    const auto result = run(collectRecordedSources(input));
    const auto& sources = result.capturedSources;
    ASSERT_EQ(sources.size(), 4u);
    EXPECT_EQ(sources[0].displayName, "Editor");
    EXPECT_EQ(sources[0].type, CapturedSourceType::window);
    EXPECT_EQ(sources[0].fileURL, folder.file("window_W.mov"));
    EXPECT_FALSE(sources[0].screenOrigin);
    // A missing screen file is logged, not dropped.
    EXPECT_EQ(sources[1].displayName, "Built-in");
    EXPECT_EQ(sources[1].screenOrigin, (Point{1920, 0}));
    EXPECT_TRUE(logs.contains("[RC] screen source: screen_missing.mov exists=0 type=screen"));
    EXPECT_TRUE(sources[2].isDeviceRecording);
    EXPECT_EQ(sources[2].nativeSize, (Size{1170, 2532}));
    EXPECT_EQ(result.sources.find(device)->nativeSize, (Size{1170, 2532}));
    EXPECT_EQ(sources[3].type, CapturedSourceType::camera);
    EXPECT_EQ(sources[3].displayName, "Desk Cam");
    EXPECT_EQ(sources[3].deviceID, "usb-cam-2");
    EXPECT_EQ(sources[3].nativeSize, (Size{1920, 1080}));
    EXPECT_TRUE(logs.contains("[RC] camera source: camera.mov (device Desk Cam)"));
    for (const auto& source : sources) {
        EXPECT_NE(source.id, display);
        EXPECT_NE(source.id, window);
        EXPECT_NE(source.id, device);
        EXPECT_EQ(source.isDeviceRecording, &source == &sources[2]);
    }
    EXPECT_NE(sources[0].id, sources[1].id);
    EXPECT_TRUE(logs.contains("[RC] tmpDir file: camera.mov ("));
}

TEST_F(SessionAssemblyTest, DeviceRecordingIsCheckedAndGetsItsRealSize) {
    struct Case {
        const char* name;
        bool returnedFile;
        bool readable;
        int rotation;
        Size detected;
        bool kept;
        Size size;
    };
    const Case cases[] = {
        // A returned file is not examined, even when it would not open.
        {"returned, detected", true, false, 0, {1280, 720}, true, {1280, 720}},
        {"none, readable, size from the track", false, true, 0, {0, 0}, true, {64, 36}},
        {"none, quarter turn", false, true, 90, {0, 0}, true, {36, 64}},
        {"detected equals placeholder", false, true, 0, {1920, 1080}, true, {1920, 1080}},
        {"none, unreadable", false, false, 0, {0, 0}, false, {}},
        {"returned, unreadable, no size", true, false, 0, {0, 0}, true, {1920, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        const Uuid device = Uuid::random();
        const auto file = folder.file("device.mov");
        std::filesystem::remove(file);
        if (c.readable) {
            fixture::MovieSpec spec;
            spec.rotationDegrees = c.rotation;
            movie("device.mov", spec);
        } else {
            writeGarbage(file, 4096);
        }
        auto input = baseInput();
        input.sources.insert(device, {file, CapturedSourceType::screen, "Phone", {1920, 1080}});
        input.deviceSourceID = device;
        if (c.returnedFile) input.deviceFile = file;
        input.detectedDeviceResolution = c.detected;

        const auto result = run(collectRecordedSources(input));
        ASSERT_EQ(result.capturedSources.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(result.deviceSourceID.has_value(), c.kept);
        EXPECT_EQ(result.sources.find(device) != nullptr, c.kept);
        if (c.kept) {
            EXPECT_EQ(result.capturedSources[0].nativeSize, c.size);
        } else {
            EXPECT_TRUE(logs.contains("file is unreadable \u2014 dropping device.mov"));
            EXPECT_FALSE(logs.contains("Correcting device resolution"));
        }
    }
    EXPECT_FALSE(logs.contains("Correcting device resolution: 1920x1080 \u2192 1920x1080"));
}

TEST_F(SessionAssemblyTest, PlaceholderSizeCorrectionIsLoggedEvenWhenEqual) {
    const Uuid device = Uuid::random();
    auto input = baseInput();
    input.sources.insert(device, {movie("device.mov"), CapturedSourceType::screen, "Phone", {1920, 1080}});
    input.deviceSourceID = device;
    input.deviceFile = folder.file("device.mov");
    input.detectedDeviceResolution = {1920, 1080};
    run(collectRecordedSources(input));
    EXPECT_TRUE(logs.contains("[RC] Correcting device resolution: 1920x1080 \u2192 1920x1080"));
}

TEST_F(SessionAssemblyTest, CameraSourceNeedsAFileAndASelectedCamera) {
    struct Case {
        const char* name;
        bool stopReturned;
        bool plannedReadable;  // the planned location holds a movie
        std::optional<std::string> selected;
        std::optional<std::string> expectedName;  // none: dropped
        const char* logLine;
    };
    const Case cases[] = {
        {"returned, connected", true, false, "cam-1", "Front",
         "[RC] camera source: camera.mov (device Front)"},
        {"returned, disconnected", true, false, "cam-9", "Camera", "(device Camera)"},
        {"fallback to a readable planned file", false, true, "cam-1", "Front", "(device Front)"},
        {"no camera selected", true, false, std::nullopt, std::nullopt,
         "[RC] \u26A0\uFE0F camera source dropped: url=camera.mov deviceID=nil"},
        // The stop returns nothing exactly when the writer produced nothing usable.
        {"unreadable planned file", false, false, "cam-1", std::nullopt,
         "camera source dropped: url=nil deviceID=cam-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        const auto file = folder.file("camera.mov");
        std::filesystem::remove(file);
        if (c.stopReturned || c.plannedReadable)
            movie("camera.mov");
        else
            writeGarbage(file, 100);
        auto input = baseInput();
        if (c.stopReturned) input.cameraFile = file;
        input.cameraRecordingURL = file;
        input.selectedCameraDeviceID = c.selected;
        input.availableCameras = {camera("cam-1", "Front")};

        const auto result = run(collectRecordedSources(input));
        ASSERT_EQ(result.capturedSources.size(), c.expectedName ? 1u : 0u);
        if (c.expectedName) {
            EXPECT_EQ(result.capturedSources[0].displayName, *c.expectedName);
            EXPECT_EQ(result.capturedSources[0].fileURL, file);
        }
        EXPECT_TRUE(logs.contains(c.logLine));
    }
}

TEST_F(SessionAssemblyTest, MissingSessionFolderFailsAfterTheDeviceCheck) {
    const Uuid device = Uuid::random();
    auto input = baseInput();
    input.temporaryDirectory.reset();
    writeGarbage(folder.file("device.mov"), 10);
    input.sources.insert(device,
                         {folder.file("device.mov"), CapturedSourceType::screen, "Phone", {1920, 1080}});
    input.deviceSourceID = device;
    const auto error = run(failureOf(collectRecordedSources(input)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "Recording temporary directory is missing.");
    EXPECT_TRUE(logs.contains("dropping device.mov"));
}

TEST_F(SessionAssemblyTest, MicrophoneFileDecisions) {
    const auto good = tone("mic_good.wav");
    const auto tiny = folder.file("mic_tiny.m4a");
    writeGarbage(tiny, 1024);
    const auto silentMovie = movie("mic_video.mov");
    const auto missing = folder.file("mic_missing.m4a");
    const std::string warning =
        "[RC] \u26A0\uFE0F Mic audio file exists but is too small \u2014 AAC encoder likely failed";
    using P = std::optional<std::filesystem::path>;
    struct Case {
        const char* name;
        P returned;
        P planned;
        P expected;
        bool warns;
    };
    const Case cases[] = {
        {"returned valid", good, good, good, false},
        {"stop returned none, planned valid", std::nullopt, good, good, false},
        {"returned invalid, planned the same", tiny, tiny, std::nullopt, true},
        {"no audio track", silentMovie, silentMovie, std::nullopt, true},
        {"missing file", missing, missing, std::nullopt, true},
        {"no microphone", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        SessionAudioInput input;
        input.returnedMicrophoneFile = c.returned;
        input.audioRecordingURL = c.planned;
        const auto files = run(resolveSessionAudio(input));
        EXPECT_EQ(files.microphone, c.expected);
        EXPECT_EQ(files.microphoneExpected, c.planned.has_value());
        int warnings = 0;
        for (const auto& line : logs.lines()) warnings += line == warning;
        EXPECT_EQ(warnings, c.warns ? 1 : 0);
        EXPECT_TRUE(logs.contains(std::string("[RC] Resolved mic=") +
                                  (c.expected ? c.expected->filename().string() : "nil")));
    }
}

TEST_F(SessionAssemblyTest, SystemAudioIsTheFirstNonEmptyFileInSourceOrder) {
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random(), d = Uuid::random();
    RecordedSourceMap sources;
    sources.insert(a, {folder.file("screen_a.mov"), CapturedSourceType::screen, "Left", {}});
    sources.insert(b, {folder.file("screen_b.mov"), CapturedSourceType::screen, "Gone", {}});
    sources.insert(c, {folder.file("screen_c.mov"), CapturedSourceType::screen, "Right", {}});
    sources.insert(d, {folder.file("screen_d.mov"), CapturedSourceType::screen, "Spare", {}});
    writeGarbage(folder.file("sysaudio_a.m4a"), 0);
    writeGarbage(folder.file("sysaudio_c.m4a"), 5);
    writeGarbage(folder.file("sysaudio_d.m4a"), 5);
    const std::map<Uuid, std::filesystem::path> files = {{a, folder.file("sysaudio_a.m4a")},
                                                         {b, folder.file("sysaudio_b.m4a")},
                                                         {c, folder.file("sysaudio_c.m4a")},
                                                         {d, folder.file("sysaudio_d.m4a")}};
    SessionAudioInput input;
    input.sources = &sources;
    input.systemAudioMode = SystemAudioMode::allApps;
    input.systemAudioURL = [&](const Uuid& id) -> std::optional<std::filesystem::path> {
        const auto found = files.find(id);
        if (found == files.end()) return std::nullopt;
        return found->second;
    };
    auto result = run(resolveSessionAudio(input));
    EXPECT_EQ(result.systemAudio, folder.file("sysaudio_c.m4a"));
    EXPECT_TRUE(
        logs.contains("[RC] Looking for system audio URLs across 4 screen sources, sysAudioMode=Record "
                      "system audio from all apps"));
    EXPECT_TRUE(logs.contains("[RC] System audio for 'Left' (id=" + a.toString().substr(0, 8) +
                              "): url=sysaudio_a.m4a"));
    EXPECT_TRUE(logs.contains("[RC] System audio file: sysaudio_a.m4a (0 bytes)"));
    EXPECT_FALSE(logs.contains("System audio file: sysaudio_b.m4a"));
    EXPECT_FALSE(logs.contains("'Spare'"));

    input.systemAudioURL = [](const Uuid&) { return std::optional<std::filesystem::path>(); };
    logs.clear();
    result = run(resolveSessionAudio(input));
    EXPECT_FALSE(result.systemAudio);
    EXPECT_TRUE(
        logs.contains("[RC] System audio for 'Right' (id=" + c.toString().substr(0, 8) + "): url=nil"));
    EXPECT_TRUE(logs.contains("[RC] Resolved mic=nil, sysAudio=nil"));
}

class FixedCompositor final : public LiveCompositor {
public:
    explicit FixedCompositor(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}
    void start(const std::filesystem::path&, const std::vector<MetadataItem>&) override {}
    void ingestScreenFrame(const ScreenFrame&) override {}
    QCoro::Task<std::optional<std::filesystem::path>> finish() override { co_return file_; }
    std::shared_ptr<const PixelBuffer> latestPreview() const override { return nullptr; }

private:
    std::optional<std::filesystem::path> file_;
};

TEST_F(SessionAssemblyTest, SessionRecordCarriesTheTakeAndItsInstantResult) {
    const Uuid display = Uuid::random();
    SessionAssemblyInput input;
    input.recorded = baseInput();
    input.recorded.sources.insert(display,
                                  {movie("screen_S.mov"), CapturedSourceType::screen, "Main", {64, 36}});
    input.returnedMicrophoneFile = tone("mic.wav");
    input.audioRecordingURL = input.returnedMicrophoneFile;
    input.duration = 12.5;
    input.recordingStartTime = std::chrono::system_clock::from_time_t(1'700'000'000);
    input.micAudioLatency = 0.08;
    input.cursorEvents.resize(3);
    input.keyEvents.resize(2);
    input.liveTranscriptionSegments.resize(1);
    input.instantStartFailureWarning = "start failed";

    // An edit-later take ignores a leftover start warning; two stops give two ids.
    input.recordingMode = RecordingMode::editLater;
    const auto first = run(assembleRecordingSession(input));
    const auto second = run(assembleRecordingSession(input));
    const RecordingSession& session = first.session;
    EXPECT_NE(session.id, second.session.id);
    EXPECT_FALSE(session.instantCompositeWarning);
    EXPECT_FALSE(session.instantCompositeURL);
    ASSERT_EQ(session.capturedSources.size(), 1u);
    EXPECT_EQ(session.duration, 12.5);
    EXPECT_EQ(session.recordedAt, RecordingSession::referenceSeconds(input.recordingStartTime));
    EXPECT_EQ(session.cursorEvents.size(), 3u);
    EXPECT_EQ(session.keyEvents.size(), 2u);
    EXPECT_EQ(session.liveTranscriptionSegments.size(), 1u);
    EXPECT_EQ(session.temporaryDirectory, folder.path());
    EXPECT_EQ(session.microphoneAudioURL, folder.file("mic.wav"));
    EXPECT_FALSE(session.systemAudioURL);
    EXPECT_EQ(session.micAudioLatency, 0.08);
    EXPECT_EQ(first.sources.size(), 1u);

    // An Instant take whose compositor never started carries the start warning.
    input.recordingMode = RecordingMode::instant;
    EXPECT_EQ(run(assembleRecordingSession(input)).session.instantCompositeWarning, "start failed");

    // With a running compositor the Instant movie comes from the finish, with the microphone in it.
    input.instantStartFailureWarning.reset();
    input.duration = 1.5;
    input.liveCompositor = std::make_shared<FixedCompositor>(movie("live.mov"));
    input.stopTime = QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7));
    const auto instant = run(assembleRecordingSession(input)).session;
    const auto movieFile = folder.file("Zelvo Instant Mode 2025-03-14 at 09.05.07.mov");
    EXPECT_EQ(instant.instantCompositeURL, movieFile);
    EXPECT_FALSE(instant.instantCompositeWarning);
    EXPECT_EQ(Asset::open(movieFile)->tracks(MediaType::Audio).size(), 1u);
}

TEST_F(SessionAssemblyTest, EachFileStartsWhereItsFirstPictureOrSampleLiesOnTheTake) {
    const Uuid display = Uuid::random();
    SessionAssemblyInput input;
    input.recorded = baseInput();
    const auto screenFile = movie("screen_S.mov");
    input.recorded.sources.insert(display, {screenFile, CapturedSourceType::screen, "Main", {64, 36}});
    input.returnedMicrophoneFile = tone("mic.wav");
    input.audioRecordingURL = input.returnedMicrophoneFile;
    input.duration = 3;
    input.micAudioLatency = 0.3;
    input.fileStartOffsets = {
        {screenFile, 0.0125}, {*input.returnedMicrophoneFile, 0.004}, {folder.file("gone.mov"), 1}};
    const RecordingSession session = run(assembleRecordingSession(input)).session;
    ASSERT_EQ(session.capturedSources.size(), 1u);
    ASSERT_TRUE(session.sourceStartOffsets);
    EXPECT_EQ(session.sourceStartOffsets->size(), 1u);
    EXPECT_DOUBLE_EQ(session.startOffset(session.capturedSources[0].id), 0.0125);
    // The microphone's measured first sample places it, not the latency of its start.
    EXPECT_EQ(session.microphoneStartOffset, 0.004);
    EXPECT_DOUBLE_EQ(session.microphoneOffset(), 0.004);
    EXPECT_EQ(session.micAudioLatency, 0.3);
    EXPECT_FALSE(session.systemAudioStartOffset);

    // A microphone whose first sample was not kept starts by its latency.
    input.fileStartOffsets.erase(*input.returnedMicrophoneFile);
    EXPECT_DOUBLE_EQ(run(assembleRecordingSession(input)).session.microphoneOffset(), 0.3);
}

}  // namespace
}  // namespace zelvo
