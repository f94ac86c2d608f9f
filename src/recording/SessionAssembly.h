#pragma once
// Turns what a stopped take captured into its session: checks the device recording and finds its
// real size, lists the session folder in the log, orders the recorded sources, decides which
// microphone and system-audio files the take keeps, and builds the RecordingSession (finishing the
// Instant movie on the way when a live compositor ran).
// Thread: main thread (file probes run on worker threads and are awaited).

#include "capture/RecordingSession.h"
#include "model/CapturedSource.h"
#include "model/CursorEvent.h"
#include "model/TranscriptionSegment.h"
#include "platform/capture/VideoCapture.h"
#include "platform/core/Geometry.h"
#include "platform/core/Uuid.h"
#include "platform/media/MovieWriter.h"
#include "recording/LiveCompositor.h"
#include "recording/RecordingTypes.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

// One recorded display, window, region, device or imported movie of a take.
struct RecordedSourceEntry {
    std::filesystem::path fileURL;
    CapturedSourceType type = CapturedSourceType::screen;
    std::string displayName;
    Size nativeSize;  // pixels; the device's placeholder is 1920 x 1080 until the stop corrects it
};

// The take's sources by capture id, kept in the order they were started (the order of the
// session's layers).
class RecordedSourceMap {
public:
    struct Item {
        Uuid id;
        RecordedSourceEntry entry;
    };

    // A second insert under the same id replaces the entry in its place.
    void insert(const Uuid& id, RecordedSourceEntry entry);
    RecordedSourceEntry* find(const Uuid& id);
    const RecordedSourceEntry* find(const Uuid& id) const;
    bool erase(const Uuid& id);
    void clear() { items_.clear(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::vector<Item>::const_iterator begin() const { return items_.begin(); }
    std::vector<Item>::const_iterator end() const { return items_.end(); }

private:
    std::vector<Item> items_;
};

// --- recorded sources

struct RecordedSourcesInput {
    RecordedSourceMap sources;
    std::map<Uuid, Point> origins;  // screen origins recorded at the start
    std::optional<Uuid> deviceSourceID;
    std::optional<std::filesystem::path> deviceFile;  // what the device stop returned
    Size detectedDeviceResolution;                    // the device's first frame; 0 x 0 when unknown
    std::optional<std::filesystem::path> cameraFile;  // what the camera stop returned
    std::optional<std::filesystem::path> cameraRecordingURL;
    std::optional<std::string> selectedCameraDeviceID;
    std::vector<VideoDevice> availableCameras;
    std::optional<std::filesystem::path> temporaryDirectory;
};

struct RecordedSources {
    std::vector<CapturedSource> capturedSources;  // screen-type sources in start order, then the camera
    RecordedSourceMap sources;                    // after the device drop and size correction
    std::optional<Uuid> deviceSourceID;           // cleared when the device file was dropped
};

// The caller clears its camera recording location and camera source id afterwards. Throws
// RecordingError::noTemporaryDirectory, after the device checks, when no session folder is known.
QCoro::Task<RecordedSources> collectRecordedSources(RecordedSourcesInput input);

// --- audio files

struct SessionAudioInput {
    std::optional<std::filesystem::path> returnedMicrophoneFile;  // what the microphone stop returned
    std::optional<std::filesystem::path> audioRecordingURL;       // chosen at the start; none: no mic
    const RecordedSourceMap* sources = nullptr;                   // searched in order for system audio
    // The system-audio file of a source: its writer's while registered, else the one the screen
    // stop kept (ScreenCaptureService::systemAudioURL).
    std::function<std::optional<std::filesystem::path>(const Uuid&)> systemAudioURL;
    SystemAudioMode systemAudioMode = SystemAudioMode::none;  // for the log only
};

struct SessionAudioFiles {
    std::optional<std::filesystem::path> microphone;
    bool microphoneExpected = false;  // a microphone was being recorded
    std::optional<std::filesystem::path> systemAudio;
};

// The caller clears its microphone recording location afterwards.
QCoro::Task<SessionAudioFiles> resolveSessionAudio(SessionAudioInput input);

// --- the whole assembly

struct SessionAssemblyInput {
    RecordedSourcesInput recorded;
    std::optional<std::filesystem::path> returnedMicrophoneFile;
    std::optional<std::filesystem::path> audioRecordingURL;
    std::function<std::optional<std::filesystem::path>(const Uuid&)> systemAudioURL;
    SystemAudioMode systemAudioMode = SystemAudioMode::none;
    RecordingMode recordingMode = RecordingMode::editLater;
    std::optional<std::string> instantStartFailureWarning;
    // Taken from the coordinator (its member cleared, the stroke callback removed) before the call.
    std::shared_ptr<LiveCompositor> liveCompositor;
    std::vector<MetadataItem> instantMetadata;  // the content-kind items for the Instant movie
    std::function<void(double)> instantProgress;  // the Instant movie's finish, 0 to 1, main thread
    std::optional<QDateTime> stopTime;          // names the Instant movie; now when unset
    double duration = 0;                        // seconds, paused time excluded
    std::chrono::system_clock::time_point recordingStartTime;
    std::vector<CursorEvent> cursorEvents;
    std::vector<KeyEvent> keyEvents;
    double micAudioLatency = 0;  // seconds
    std::vector<TranscriptionSegment> liveTranscriptionSegments;
    // Seconds from the take's start to each finished file's first picture or sample, by file; they
    // become the session's offsets of the sources and sound files that name these files.
    std::map<std::filesystem::path, double> fileStartOffsets;
};

struct SessionAssembly {
    RecordingSession session;
    RecordedSourceMap sources;  // the coordinator's source map after the device changes
    std::optional<Uuid> deviceSourceID;
};

// Gives the session's sources and its sound files their start offsets, found by their files.
void placeFiles(RecordingSession& session, const std::map<std::filesystem::path, double>& offsets);

// Recorded sources, audio files, the Instant movie when a compositor ran, and the session record
// with a fresh id. Throws RecordingError::noTemporaryDirectory; nothing else fails it.
QCoro::Task<SessionAssembly> assembleRecordingSession(SessionAssemblyInput input);

}  // namespace zelvo
