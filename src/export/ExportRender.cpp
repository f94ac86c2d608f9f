#include "export/ExportRender.h"

#include "compositor/TarnwickCompositor.h"
#include "export/ExportComposition.h"
#include "export/ExportError.h"
#include "export/ExportFailureReport.h"
#include "export/ExportLogText.h"
#include "export/ExportPump.h"
#include "export/WriterSettings.h"
#include "platform/core/Log.h"
#include "platform/media/AudioMixReader.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/VideoCompositionReader.h"

#include <algorithm>
#include <future>
#include <system_error>

namespace zelvo {

namespace {

// Four frames composed side by side keep up with the encoder on any core count it is fast on; more
// only hold more memory, whose first touch costs page faults, without feeding it faster.
constexpr int kFramesInFlight = 4;
constexpr int kDecoderThreads = 4;  // frame threads of each source's decoder
constexpr int kReaderNiceness = 5;

void logComposition(const ExportComposition& built, const ExportSnapshot& snapshot) {
    for (const CompositionTrack* track : built.composition.tracks()) {
        const MediaTimeRange range = track->timeRange();
        log("[ExportService] Composition track ", track->trackID(),
            " type=", track->mediaType() == MediaType::Video ? "vide" : "soun",
            " range=", fixedDecimals(range.start.seconds(), 2), "–", fixedDecimals(range.end().seconds(), 2),
            " (dur=", fixedDecimals(range.duration.seconds(), 2), ")");
    }
    log("[ExportService] ✅ STEP 1: Composition built. videoTracks=",
        built.composition.tracks(MediaType::Video).size(),
        " audioTracks=", built.composition.tracks(MediaType::Audio).size());
    for (const VideoLayer& layer : snapshot.layers) {
        if (!layer.isVisible || !layer.source.fileURL) continue;
        const ReportedFile file = probeReportedFile(*layer.source.fileURL);
        log("[ExportService] Source: ", layer.source.fileURL->filename().string(),
            " exists=", file.exists ? 1 : 0, " size=", file.size.value_or(0));
    }
}

std::vector<std::int32_t> trackIDs(const Composition& composition, MediaType type) {
    std::vector<std::int32_t> ids;
    for (const CompositionTrack* track : composition.tracks(type)) ids.push_back(track->trackID());
    return ids;
}

}  // namespace

void renderAndExport(const ExportSnapshot& snapshot, const ExportSettings& settings,
                     const std::filesystem::path& output, ExportCancellation& cancellation,
                     const std::function<void(double)>& progress) {
    // Refuses what the writer cannot take before anything is read.
    (void)writerSettings(settings);
    ExportComposition built = buildExportComposition(snapshot, settings, cancellation);
    logComposition(built, snapshot);
    // What the first frame needs beside its pictures is made while the decoders start, so the first
    // frames need not wait for it; the instruction keeps it for every frame.
    std::future<void> prepared;
    if (built.instruction) {
        const std::shared_ptr<TarnwickInstruction> instruction = built.instruction;
        const Size size{double(built.videoComposition.renderWidth),
                        double(built.videoComposition.renderHeight)};
        prepared = std::async(std::launch::async, [instruction, size] {
            TarnwickCompositor::prepareFrame(*instruction, size, 0);
        });
    }

    const MediaTimeRange span{MediaTime::zero(), built.totalDuration};
    log("[ExportService] STEP 2: Creating readers...");
    VideoCompositionReaderOptions videoOptions;
    videoOptions.timeRange = span;
    // Each frame in flight holds its output buffer and its source pictures.
    videoOptions.framesInFlight = kFramesInFlight;
    videoOptions.compositorThreads = kFramesInFlight;
    videoOptions.decoderThreads = kDecoderThreads;
    // The encoder sets the pace; frames prepared ahead leave the reader slack to yield to it.
    videoOptions.threadNiceness = kReaderNiceness;
    VideoCompositionReader videoReader(built.composition, built.videoComposition,
                                       trackIDs(built.composition, MediaType::Video), videoOptions);
    std::unique_ptr<AudioMixReader> audioReader;
    const std::vector<std::int32_t> audioTracks = trackIDs(built.composition, MediaType::Audio);
    if (!audioTracks.empty()) {
        AudioMixReaderOptions audioOptions;
        audioOptions.timeRange = span;
        audioReader =
            std::make_unique<AudioMixReader>(built.composition, audioTracks, built.audioMix, audioOptions);
    }

    log("[ExportService] STEP 3: Creating writer at ", output.filename().string());
    MovieWriter writer(output, writerSettings(settings, audioReader != nullptr, snapshot.contentKind));

    log("[ExportService] STEP 4: Starting reader + writer...");
    cancellation.throwIfCancelled();
    const auto failedToStart = [](const std::optional<Error>& error) {
        return error ? *error : makeExportError(ExportError::cannotCreateSession);
    };
    if (!videoReader.startReading()) {
        const Error error = failedToStart(videoReader.error());
        log("[ExportService] ❌ Reader failed to start: ", error.descriptionWithDomain());
        throw error;
    }
    if (audioReader && !audioReader->startReading()) {
        const Error error = failedToStart(audioReader->error());
        log("[ExportService] ❌ Reader failed to start: ", error.descriptionWithDomain());
        throw error;
    }
    if (!writer.startWriting()) {
        const Error error = failedToStart(writer.error());
        log("[ExportService] ❌ Writer failed to start: ", error.description());
        throw error;
    }
    writer.startSession(MediaTime::zero());

    VideoReaderSource video(videoReader);
    std::optional<AudioReaderSource> audio;
    if (audioReader) audio.emplace(*audioReader);
    MovieWriterSink sink(writer);
    runExportLoop(video, audio ? &*audio : nullptr, sink, built.totalDuration, settings.frameRate,
                  cancellation, progress);
}

}  // namespace zelvo
