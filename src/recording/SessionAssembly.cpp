#include "recording/SessionAssembly.h"

#include "platform/core/Log.h"
#include "platform/media/Asset.h"
#include "recording/InstantMovieFinish.h"
#include "recording/RecordingChecks.h"

#include <qcoro/qcorofuture.h>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace zelvo {

void RecordedSourceMap::insert(const Uuid& id, RecordedSourceEntry entry) {
    if (auto* existing = find(id)) {
        *existing = std::move(entry);
        return;
    }
    items_.push_back({id, std::move(entry)});
}

RecordedSourceEntry* RecordedSourceMap::find(const Uuid& id) {
    for (auto& item : items_)
        if (item.id == id) return &item.entry;
    return nullptr;
}

const RecordedSourceEntry* RecordedSourceMap::find(const Uuid& id) const {
    for (const auto& item : items_)
        if (item.id == id) return &item.entry;
    return nullptr;
}

bool RecordedSourceMap::erase(const Uuid& id) {
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.id == id; });
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
}

namespace {

std::string wholeNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string fileName(const std::optional<std::filesystem::path>& file) {
    return file ? file->filename().string() : std::string("nil");
}

bool fileExists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(file, error);
}

std::uintmax_t fileSizeOrZero(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

// What a probe of a recorded movie's first video track found; every part may fail on its own.
struct VideoTrackProbe {
    bool hasTrack = false;
    std::optional<Size> naturalSize;
    std::optional<AffineTransform> transform;
};

VideoTrackProbe probeVideoTrack(const std::filesystem::path& file) {
    VideoTrackProbe probe;
    try {
        const auto asset = Asset::open(file);
        const auto tracks = asset->tracks(MediaType::Video);
        if (tracks.empty()) return probe;
        probe.hasTrack = true;
        if (tracks.front().naturalSize.width > 0 && tracks.front().naturalSize.height > 0) {
            probe.naturalSize = tracks.front().naturalSize;
            probe.transform = tracks.front().preferredTransform;
        }
    } catch (const std::exception&) {
    }
    return probe;
}

QCoro::Task<VideoTrackProbe> probeVideoTrackAsync(std::filesystem::path file) {
    // Started in its own statement: GCC 12 mishandles temporaries inside a co_await expression.
    auto probing = QtConcurrent::run(&probeVideoTrack, file);
    co_return co_await probing;
}

QCoro::Task<bool> audioFileIsValidAsync(std::filesystem::path file) {
    auto checking = QtConcurrent::run(&audioFileIsValid, file);
    co_return co_await checking;
}

void logSessionFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        log("[RC] tmpDir file: ", file.filename().string(), " (", fileSizeOrZero(file), " bytes)");
}

}  // namespace

QCoro::Task<RecordedSources> collectRecordedSources(RecordedSourcesInput input) {
    RecordedSources result;
    result.sources = std::move(input.sources);
    result.deviceSourceID = input.deviceSourceID;

    // A device whose writer reported no file is kept only when its movie still has a video track.
    if (result.deviceSourceID && !input.deviceFile) {
        if (const auto* entry = result.sources.find(*result.deviceSourceID)) {
            const auto file = entry->fileURL;
            const auto probe = co_await probeVideoTrackAsync(file);
            if (!probe.hasTrack) {
                log("[RC] \u26A0\uFE0F device recording writer faulted and file is unreadable \u2014 "
                    "dropping ",
                    file.filename().string());
                result.sources.erase(*result.deviceSourceID);
                result.deviceSourceID.reset();
            }
        }
    }

    if (result.deviceSourceID && result.sources.find(*result.deviceSourceID)) {
        Size size = input.detectedDeviceResolution;
        if (size.width <= 0 || size.height <= 0) {
            const auto probe =
                co_await probeVideoTrackAsync(result.sources.find(*result.deviceSourceID)->fileURL);
            if (probe.naturalSize && probe.transform) {
                const Size turned = probe.transform->apply(*probe.naturalSize);
                size = {std::abs(turned.width), std::abs(turned.height)};
            } else if (probe.naturalSize) {
                size = *probe.naturalSize;
            }
        }
        // Looked up again: the map is ours alone, but the entry pointer must not outlive an await.
        auto* entry = result.sources.find(*result.deviceSourceID);
        if (entry && size.width > 0 && size.height > 0) {
            log("[RC] Correcting device resolution: ", wholeNumber(entry->nativeSize.width), "x",
                wholeNumber(entry->nativeSize.height), " \u2192 ", wholeNumber(size.width), "x",
                wholeNumber(size.height));
            entry->nativeSize = size;
        }
    }

    if (!input.temporaryDirectory) throw recordingError(RecordingError::noTemporaryDirectory);
    logSessionFolder(*input.temporaryDirectory);

    for (const auto& [id, entry] : result.sources) {
        log("[RC] screen source: ", entry.fileURL.filename().string(),
            " exists=", fileExists(entry.fileURL) ? 1 : 0, " type=", rawValue(entry.type));
        CapturedSource source;
        source.type = entry.type;
        source.displayName = entry.displayName;
        source.fileURL = entry.fileURL;
        source.nativeSize = entry.nativeSize;
        if (const auto origin = input.origins.find(id); origin != input.origins.end())
            source.screenOrigin = origin->second;
        source.isDeviceRecording = result.deviceSourceID && id == *result.deviceSourceID;
        result.capturedSources.push_back(std::move(source));
    }

    // The stop returns no file exactly when no frame arrived or the writer failed, so the planned
    // location stands in only when it holds a readable movie.
    std::optional<std::filesystem::path> cameraFile = input.cameraFile;
    if (!cameraFile && input.cameraRecordingURL) {
        const auto probe = co_await probeVideoTrackAsync(*input.cameraRecordingURL);
        if (probe.hasTrack)
            cameraFile = input.cameraRecordingURL;
        else
            log("[RC] \u26A0\uFE0F camera recording has no readable video \u2014 ignoring ",
                input.cameraRecordingURL->filename().string());
    }
    if (cameraFile && input.selectedCameraDeviceID) {
        std::string name = "Camera";
        for (const auto& camera : input.availableCameras) {
            if (camera.uniqueID == *input.selectedCameraDeviceID) {
                name = camera.name;
                break;
            }
        }
        log("[RC] camera source: ", cameraFile->filename().string(), " (device ", name, ")");
        CapturedSource source;
        source.type = CapturedSourceType::camera;
        source.displayName = name;
        source.fileURL = *cameraFile;
        source.deviceID = input.selectedCameraDeviceID;
        source.nativeSize = {1920, 1080};
        result.capturedSources.push_back(std::move(source));
    } else {
        log("[RC] \u26A0\uFE0F camera source dropped: url=", fileName(cameraFile),
            " deviceID=", input.selectedCameraDeviceID.value_or("nil"));
    }
    co_return result;
}

QCoro::Task<SessionAudioFiles> resolveSessionAudio(SessionAudioInput input) {
    SessionAudioFiles files;
    const auto& returned = input.returnedMicrophoneFile;
    const auto& planned = input.audioRecordingURL;
    // Each check is awaited in a statement of its own (GCC 12 mishandles co_await inside && and ?:).
    if (returned) {
        const bool valid = co_await audioFileIsValidAsync(*returned);
        if (valid) files.microphone = returned;
    }
    if (!files.microphone && planned) {
        const bool valid = co_await audioFileIsValidAsync(*planned);
        if (valid) files.microphone = planned;
    }
    if (!files.microphone && (returned || planned))
        log("[RC] \u26A0\uFE0F Mic audio file exists but is too small \u2014 AAC encoder likely failed");
    files.microphoneExpected = planned.has_value();

    const std::size_t count = input.sources ? input.sources->size() : 0;
    log("[RC] Looking for system audio URLs across ", count,
        " screen sources, sysAudioMode=", rawValue(input.systemAudioMode));
    if (input.sources && input.systemAudioURL) {
        for (const auto& [id, entry] : *input.sources) {
            const auto candidate = input.systemAudioURL(id);
            log("[RC] System audio for '", entry.displayName, "' (id=", id.toString().substr(0, 8),
                "): url=", fileName(candidate));
            if (!candidate || !fileExists(*candidate)) continue;
            const auto size = fileSizeOrZero(*candidate);
            log("[RC] System audio file: ", candidate->filename().string(), " (", size, " bytes)");
            if (size >= 1) {
                files.systemAudio = candidate;
                break;
            }
        }
    }
    log("[RC] Resolved mic=", fileName(files.microphone), ", sysAudio=", fileName(files.systemAudio));
    co_return files;
}

namespace {

std::optional<double> fileOffset(const std::map<std::filesystem::path, double>& offsets,
                                 const std::optional<std::filesystem::path>& file) {
    if (!file) return std::nullopt;
    const auto it = offsets.find(*file);
    if (it == offsets.end() || !std::isfinite(it->second)) return std::nullopt;
    return it->second;
}

}  // namespace

void placeFiles(RecordingSession& session, const std::map<std::filesystem::path, double>& offsets) {
    const auto offsetOf = [&](const std::optional<std::filesystem::path>& file) {
        return fileOffset(offsets, file);
    };
    std::unordered_map<Uuid, double> sources;
    for (const CapturedSource& source : session.capturedSources)
        if (const auto offset = offsetOf(source.fileURL)) sources[source.id] = *offset;
    session.sourceStartOffsets = std::move(sources);
    // A microphone without its own first time keeps its measured latency; a kept one replaces it.
    session.microphoneStartOffset = offsetOf(session.microphoneAudioURL);
    session.systemAudioStartOffset = offsetOf(session.systemAudioURL);
}

QCoro::Task<SessionAssembly> assembleRecordingSession(SessionAssemblyInput input) {
    const auto folder = input.recorded.temporaryDirectory;
    auto recorded = co_await collectRecordedSources(std::move(input.recorded));

    SessionAudioInput audioInput;
    audioInput.returnedMicrophoneFile = input.returnedMicrophoneFile;
    audioInput.audioRecordingURL = input.audioRecordingURL;
    audioInput.sources = &recorded.sources;
    audioInput.systemAudioURL = input.systemAudioURL;
    audioInput.systemAudioMode = input.systemAudioMode;
    const auto audio = co_await resolveSessionAudio(std::move(audioInput));

    std::optional<std::filesystem::path> instantMovie;
    std::optional<std::string> instantWarning;
    if (input.recordingMode == RecordingMode::instant) instantWarning = input.instantStartFailureWarning;
    if (input.liveCompositor) {
        InstantFinishInput finish;
        finish.microphoneFile = audio.microphone;
        finish.microphoneExpected = audio.microphoneExpected;
        finish.systemAudioFile = audio.systemAudio;
        // Where the microphone's file starts on the take, as the editor places it.
        finish.micLatency = fileOffset(input.fileStartOffsets, audio.microphone).value_or(input.micAudioLatency);
        finish.duration = input.duration;
        finish.sessionFolder = *folder;
        finish.warning = instantWarning;
        finish.metadata = input.instantMetadata;
        finish.stopTime = input.stopTime;
        finish.progress = std::move(input.instantProgress);
        auto finished = co_await finishInstantMovie(std::move(input.liveCompositor), std::move(finish));
        instantMovie = std::move(finished.movie);
        instantWarning = std::move(finished.warning);
    }

    SessionAssembly assembly;
    RecordingSession& session = assembly.session;
    session.id = Uuid::random();
    session.capturedSources = std::move(recorded.capturedSources);
    session.duration = input.duration;
    session.recordedAt = RecordingSession::referenceSeconds(input.recordingStartTime);
    session.cursorEvents = std::move(input.cursorEvents);
    session.keyEvents = std::move(input.keyEvents);
    session.temporaryDirectory = *folder;
    session.microphoneAudioURL = audio.microphone;
    session.systemAudioURL = audio.systemAudio;
    session.micAudioLatency = input.micAudioLatency;
    session.liveTranscriptionSegments = std::move(input.liveTranscriptionSegments);
    session.instantCompositeURL = instantMovie;
    session.instantCompositeWarning = std::move(instantWarning);
    placeFiles(session, input.fileStartOffsets);
    assembly.sources = std::move(recorded.sources);
    assembly.deviceSourceID = recorded.deviceSourceID;
    co_return assembly;
}

}  // namespace zelvo
