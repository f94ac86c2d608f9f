#include "export/ExportComposition.h"

#include "compositor/ClosingClip.h"
#include "compositor/TarnwickCompositor.h"
#include "export/AudioPlacement.h"
#include "export/BackgroundMusic.h"
#include "compositor/ClipPlacement.h"
#include "export/ExportError.h"
#include "export/ExportLogText.h"
#include "export/RenderFrame.h"
#include "model/Coding.h"
#include "platform/core/Log.h"
#include "platform/image/ImageDecoder.h"
#include "platform/media/Asset.h"

#include <cmath>
#include <filesystem>
#include <future>
#include <system_error>

namespace zelvo {

namespace {

// The location when a regular file is there.
std::optional<std::filesystem::path> existingFile(const std::optional<std::filesystem::path>& location) {
    std::error_code failed;
    if (!location || !std::filesystem::is_regular_file(*location, failed)) return std::nullopt;
    return location;
}

// Inserts a planned clip, its source start kept inside the source track (whose media may begin a
// little after zero), and gives it its timeline length when its speed is not 1.
void insert(CompositionTrack& track, const ClipInsertion& clip, const AssetRef& asset,
            const AssetTrack& source) {
    MediaTimeRange range = clip.source;
    if (range.start < source.timeRange.start) {
        const MediaTime shift = source.timeRange.start - range.start;
        range = {source.timeRange.start, range.duration - shift};
        if (!(range.duration > MediaTime::zero())) return;
    }
    track.insertTimeRange(range, asset, source.trackID, clip.at);
    if (clip.scaledDuration && *clip.scaledDuration > MediaTime::zero()) {
        track.scaleTimeRange({clip.at, range.duration}, *clip.scaledDuration);
    }
}

bool holdsMedia(const CompositionTrack& track) {
    for (const auto& segment : track.segments())
        if (!segment.isEmpty()) return track.timeRange().duration > MediaTime::zero();
    return false;
}

struct Builder {
    const ExportSnapshot& snapshot;
    const ExportSettings& settings;
    const ExportCancellation& cancellation;
    ExportComposition out;
    Size renderSize;
    std::vector<Track> videoTracks;
    std::vector<LayerSource> sources;  // the placed layers, drawing order
    struct OpenedLayer {
        const VideoLayer* layer;
        std::filesystem::path path;
        AssetRef asset;
    };
    std::vector<OpenedLayer> opened;  // the visible layers' media, drawing order
    VolumeTable volumes;
    RampTable ramps;
    // A large wallpaper takes longer to decode than opening every source; it is decoded beside them.
    std::future<std::optional<Image>> background;
    std::optional<ClosingClipSource> closer;  // the closing movie's placed picture track
    std::optional<std::int32_t> opening;      // the opening slide's movie's picture track

    void frame() {
        out.videoComposition.frameDuration = frameDuration(settings.frameRate);
        renderSize = zelvo::renderSize(settings.resolution);
        out.videoComposition.renderWidth = static_cast<int>(renderSize.width);
        out.videoComposition.renderHeight = static_cast<int>(renderSize.height);
    }

    void length() {
        std::vector<std::optional<double>> probed;
        const double timeline = snapshot.timeline.duration;
        if (!(timeline > 0) || !std::isfinite(timeline)) {
            log("[ExportService] Timeline duration is 0 — probing video assets for actual duration");
            for (const VideoLayer& layer : snapshot.layers) {
                if (!layerMayShow(layer, snapshot.viewKeyframes) || !layer.source.fileURL) continue;
                cancellation.throwIfCancelled();
                try {
                    probed.push_back(Asset::open(*layer.source.fileURL)->duration().seconds());
                } catch (const Error&) {
                    // A file that cannot be read adds nothing to the length.
                }
            }
            const double resolved = exportLength(timeline, probed);
            log("[ExportService] Resolved duration from assets: ",
                fixedDecimals(std::isfinite(resolved) ? resolved : 0, 2), "s");
        }
        out.exportLength = exportLength(timeline, probed);
        if (!(out.exportLength > 0) || !std::isfinite(out.exportLength)) {
            log("[ExportService] Duration is still 0 — aborting export");
            throw makeExportError(ExportError::noVideoTracks);
        }
        out.totalDuration = zelvo::totalDuration(out.exportLength);
    }

    // The media of the layers that show at some time (by their own switch or a view keyframe),
    // probed side by side before anything is built. Such a layer whose media is gone or unreadable
    // fails the export: a movie without it is not what was asked for. A layer that never shows is
    // not opened; its record still keeps its place.
    void openLayers() {
        struct Probe {
            const VideoLayer* layer;
            std::filesystem::path path;
            std::future<AssetRef> asset;
        };
        std::vector<Probe> probes;
        for (const VideoLayer& layer : snapshot.layers) {
            if (!layerMayShow(layer, snapshot.viewKeyframes)) continue;
            if (!layer.source.fileURL) {
                log("[ExportService] Layer '", layer.name, "' — no file");
                throw missingMediaOf(layer);
            }
            const auto path = existingFile(layer.source.fileURL);
            if (!path) {
                log("[ExportService] Layer '", layer.name,
                    "' — file missing: ", layer.source.fileURL->string());
                throw missingMediaOf(layer);
            }
            probes.push_back(
                {&layer, *path, std::async(std::launch::async, [p = *path] { return Asset::open(p); })});
        }
        // Every probe ends before a failure leaves, so none outlives the snapshot.
        std::optional<Error> failure;
        for (Probe& probe : probes) {
            try {
                AssetRef asset = probe.asset.get();
                if (!asset->tracks(MediaType::Video).empty()) {
                    opened.push_back({probe.layer, std::move(probe.path), std::move(asset)});
                    continue;
                }
                log("[ExportService] Layer '", probe.layer->name, "' — no video tracks");
            } catch (const Error& e) {
                log("[ExportService] Layer '", probe.layer->name, "' — cannot read: ", e.description());
            }
            if (!failure) failure = missingMediaOf(*probe.layer);
        }
        if (failure) throw *failure;
    }

    void layers() {
        for (const OpenedLayer& layer : opened) {
            cancellation.throwIfCancelled();
            placeLayer(*layer.layer, layer.asset, layer.asset->tracks(MediaType::Video).front(), layer.path);
        }
        if (opened.empty()) {
            log("[ExportService] No video layers found — aborting export");
            throw makeExportError(ExportError::noVideoTracks);
        }
    }

    static Error missingMediaOf(const VideoLayer& layer) {
        return missingLayerMediaError(
            layer.source.fileURL.value_or(std::filesystem::path()).filename().string(), layer.name);
    }

    void placeLayer(const VideoLayer& layer, const AssetRef& asset, const AssetTrack& source,
                    const std::filesystem::path& path) {
        const MediaTime sourceDuration = source.timeRange.duration;
        if (source.formatCode) {
            log("[ExportService] Layer '", layer.name, "': codec='", source.formatName(),
                "' size=", fixedDecimals(source.naturalSize.width, 0), "x",
                fixedDecimals(source.naturalSize.height, 0),
                " dur=", fixedDecimals(sourceDuration.seconds(), 2), "s file=", path.filename().string());
        }
        const Track* timelineTrack = layerTimelineTrack(videoTracks, layer.id);
        CompositionTrack* track = out.composition.addMutableTrack(MediaType::Video);
        if (!track) return;
        const std::vector<ClipInsertion> clips =
            videoPlacement(timelineTrack, layer.id, sourceDuration, out.totalDuration);
        log("[ExportService] Layer '", layer.name, "': inserting ", clips.size(), " video clips");
        for (const ClipInsertion& clip : clips) {
            try {
                insert(*track, clip, asset, source);
            } catch (const Error& e) {
                log("[ExportService] Video clip insert failed: start=", fixedDecimals(clip.at.seconds(), 2),
                    " trimIn=", fixedDecimals(clip.source.start.seconds(), 2),
                    " dur=", fixedDecimals(clip.source.duration.seconds(), 2), " err=", e.description());
                continue;
            }
            log("[ExportService] Video clip: src=", fixedDecimals(clip.source.start.seconds(), 2), "–",
                fixedDecimals(clip.source.end().seconds(), 2),
                " → timeline=", fixedDecimals(clip.at.seconds(), 2),
                " dur=", fixedDecimals(clip.timelineDuration().seconds(), 2));
        }
        if (!holdsMedia(*track)) {
            log("[ExportService] ⚠️ Removing empty composition track for layer '", layer.name, "'");
            out.composition.removeTrack(track->trackID());
            return;
        }
        sources.push_back({layer.id, track->trackID(), source.naturalSize, source.preferredTransform, sourceDuration});
        log("[ExportService] Layer '", layer.name, "' trackID=", track->trackID(),
            " isScreen=", isScreenSource(layer.source) ? 1 : 0);
    }

    std::optional<std::filesystem::path> audioFile(const Track& track) const {
        if (auto file = existingFile(track.sourceURL)) return file;
        if (track.type != Track::TrackType::voiceAudio || track.clips.empty()) return std::nullopt;
        for (const VideoLayer& layer : snapshot.layers) {
            if (layer.id == track.clips.front().layerID) return existingFile(layer.source.fileURL);
        }
        return std::nullopt;
    }

    void audioTracks() {
        const std::vector<Track> audioTracks = snapshot.timeline.audioTracks();
        log("[ExportService] Audio tracks to mix: ", audioTracks.size());
        for (const Track& timelineTrack : audioTracks) {
            cancellation.throwIfCancelled();
            const auto file = audioFile(timelineTrack);
            if (!file) {
                log("[ExportService] Skipping audio track '", timelineTrack.name, "' — no source file");
                continue;
            }
            log("[ExportService] Adding audio track '", timelineTrack.name,
                "' type=", rawValue(timelineTrack.type), " → ", file->filename().string());
            const AssetRef asset = Asset::open(*file);
            const std::vector<AssetTrack> sources = asset->tracks(MediaType::Audio);
            if (sources.empty()) continue;
            const AssetTrack& source = sources.front();
            const AudioPlacement placement =
                audioPlacement(timelineTrack, source.timeRange, out.totalDuration);
            if (placement.fullyMuted) {
                log("[ExportService] Audio track '", timelineTrack.name,
                    "' fully muted (all clips disabled) — skipping");
                continue;
            }
            CompositionTrack* first = nullptr;
            for (const AudioClipPlan& plan : placement.clips) {
                CompositionTrack* target = first && !plan.ownTrack ? first : nullptr;
                if (!target) target = out.composition.addMutableTrack(MediaType::Audio);
                if (!target) continue;
                if (!first) first = target;
                try {
                    insert(*target, plan.insertion, asset, source);
                } catch (const Error& e) {
                    log("[ExportService] Audio clip insert failed: start=",
                        fixedDecimals(plan.insertion.at.seconds(), 2),
                        " trimIn=", fixedDecimals(plan.insertion.source.start.seconds(), 2),
                        " dur=", fixedDecimals(plan.insertion.source.duration.seconds(), 2),
                        " err=", e.description());
                    continue;
                }
                volumes.emplace_back(target->trackID(), trackVolume(timelineTrack));
                if (!plan.ramps.empty()) {
                    auto& list = ramps[target->trackID()];
                    list.insert(list.end(), plan.ramps.begin(), plan.ramps.end());
                }
            }
        }
        // Tracks left without sound (every insertion refused) take no part.
        for (const CompositionTrack* track : out.composition.tracks(MediaType::Audio)) {
            if (!holdsMedia(*track)) out.composition.removeTrack(track->trackID());
        }
        for (const CompositionTrack* track : out.composition.tracks(MediaType::Audio))
            out.audioTrackList.push_back(track->trackID());
    }

    void backgroundMusic() {
        const auto path = existingFile(snapshot.backgroundMusicURL);
        if (!path) return;
        cancellation.throwIfCancelled();
        const AssetRef asset = Asset::open(*path);
        const std::vector<AssetTrack> sources = asset->tracks(MediaType::Audio);
        if (sources.empty()) return;
        const AssetTrack& source = sources.front();
        const auto window = musicWindow(snapshot.backgroundMusicTrimStart, snapshot.backgroundMusicTrimEnd,
                                        source.timeRange.duration.seconds());
        if (!window) return;
        CompositionTrack* track = out.composition.addMutableTrack(MediaType::Audio);
        if (!track) return;
        for (const ClipInsertion& copy : musicFill(*window, out.totalDuration)) {
            try {
                insert(*track, copy, asset, source);
            } catch (const Error&) {
                // A refused copy is left silent; the later copies keep their places.
            }
        }
        if (!holdsMedia(*track)) {
            out.composition.removeTrack(track->trackID());
            return;
        }
        out.musicTrackID = track->trackID();
        out.audioTrackList.push_back(track->trackID());
        log("[ExportService] Background music added: trim=", fixedDecimals(window->start, 1), "–",
            fixedDecimals(window->end, 1), "s, looped to fill ", fixedDecimals(out.exportLength, 1), "s");
    }

    void instruction() {
        DocumentPictures pictures = DocumentPictures::decodeLogo(snapshot);
        pictures.background =
            background.valid() ? background.get() : decodedImageFile(snapshot.background.imageURL);
        out.instruction = buildRenderModel(snapshot, {.timeRange = {MediaTime::zero(), out.totalDuration},
                                                      .renderSize = renderSize,
                                                      .canvasHeight = snapshot.editorCanvasHeight,
                                                      .sources = std::move(sources),
                                                      .pictures = std::move(pictures),
                                                      .closing = closer,
                                                      .openingTrack = opening});
        // A closing clip runs the movie on to its own end.
        out.totalDuration = out.instruction->timeRange().end();
        out.videoComposition.compositor = std::make_shared<TarnwickCompositor>();
    }

    // A movie the export can do without (the opening slide's, the closing clip): none when it is not
    // there or cannot be read.
    AssetRef optionalMovie(const std::optional<std::filesystem::path>& location) const {
        const auto path = existingFile(location);
        if (!path) return nullptr;
        cancellation.throwIfCancelled();
        try {
            return Asset::open(*path);
        } catch (const Error&) {
            return nullptr;
        }
    }

    // The opening slide's movie in "Video" mode, from the start for its time (or the movie's, when
    // shorter), drawn over the frame as the editor previews it; silent, as the preview is. A movie
    // that cannot be read is left out.
    void openingMovie() {
        const ThumbnailSettings& slide = snapshot.thumbnailSettings;
        if (!slide.isEnabled || slide.mode != ThumbnailSettings::ThumbnailMode::video) return;
        if (!(slide.videoDuration > 0)) return;
        const AssetRef asset = optionalMovie(slide.videoURL);
        if (!asset) return;
        const std::vector<AssetTrack> tracks = asset->tracks(MediaType::Video);
        if (tracks.empty()) return;
        const AssetTrack& video = tracks.front();
        const MediaTime length =
            min(min(MediaTime::fromSeconds(slide.videoDuration), video.timeRange.duration), out.totalDuration);
        if (!(length > MediaTime::zero())) return;
        CompositionTrack* track = out.composition.addMutableTrack(MediaType::Video);
        if (!track) return;
        try {
            track->insertTimeRange({video.timeRange.start, length}, asset, video.trackID, MediaTime::zero());
        } catch (const Error& e) {
            log("[ExportService] Opening movie could not be placed: ", e.description());
            out.composition.removeTrack(track->trackID());
            return;
        }
        opening = track->trackID();
    }

    void closingClip() {
        const AssetRef asset = optionalMovie(closingSource(snapshot.closerSettings, snapshot.bundledCloserURL));
        if (!asset) return;
        const std::optional<AssetTrack> closing = closingVideoTrack(*asset);
        if (!closing) return;
        const AssetTrack& video = *closing;
        const MediaTimeRange closingRange = video.timeRange;
        const ClosingTiming timing = closingTiming(out.totalDuration, closingRange.duration);
        CompositionTrack* videoTrack = out.composition.addMutableTrack(MediaType::Video);
        if (!videoTrack) return;
        try {
            videoTrack->insertTimeRange(closingRange, asset, video.trackID, timing.insertionTime);
        } catch (const Error& e) {
            // Without its picture the clip would only lengthen the movie with nothing to show.
            log("[ExportService] ⚠️ Closer video could not be placed: ", e.description());
            out.composition.removeTrack(videoTrack->trackID());
            return;
        }
        const std::vector<AssetTrack> audioTracks = asset->tracks(MediaType::Audio);
        if (!audioTracks.empty()) {
            if (CompositionTrack* audioTrack = out.composition.addMutableTrack(MediaType::Audio)) {
                const AssetTrack& audio = audioTracks.front();
                try {
                    const MediaTime start = max(closingRange.start, audio.timeRange.start);
                    audioTrack->insertTimeRange(MediaTimeRange::fromStartEnd(start, closingRange.end()),
                                                asset, audio.trackID,
                                                timing.insertionTime + (start - closingRange.start));
                } catch (const Error&) {
                    // The clip plays on without its sound.
                }
                if (holdsMedia(*audioTrack))
                    out.audioTrackList.push_back(audioTrack->trackID());
                else
                    out.composition.removeTrack(audioTrack->trackID());
            }
        }
        closer = ClosingClipSource{videoTrack->trackID(), closingRange.duration};
        out.closerTrackID = videoTrack->trackID();
        log("[ExportService] Closer overlay: ", fixedDecimals(closingRange.duration.seconds(), 2),
            "s starting at ", fixedDecimals(timing.insertionTime.seconds(), 2),
            "s (overlap=", fixedDecimals(timing.overlap.seconds(), 1), "s)");
    }

    void audioMix() {
        const MediaTime mixEnd = out.totalDuration;
        const MediaTime start = fadeStart(mixEnd, snapshot.closerSettings.fadeToBlack);
        out.audioMix = buildAudioMix(out.audioTrackList, volumes, ramps, start, mixEnd);
        // The music plays at the level the user chose, also when it is the only sound.
        if (out.musicTrackID) {
            applyMusicLevel(out.audioMix, *out.musicTrackID,
                            static_cast<float>(snapshot.backgroundMusicVolume), start, mixEnd);
        }
        out.videoComposition.instructions = {out.instruction};
    }
};

}  // namespace

ExportComposition buildExportComposition(const ExportSnapshot& snapshot, const ExportSettings& settings,
                                         const ExportCancellation& cancellation) {
    Builder builder{snapshot, settings, cancellation, {}, {}, snapshot.timeline.videoTracks(), {}, {}, {}, {}, {}, {}, {}};
    cancellation.throwIfCancelled();
    if (snapshot.background.imageURL) {
        builder.background = std::async(
            std::launch::async, [url = snapshot.background.imageURL] { return decodedImageFile(url); });
    }
    builder.frame();
    builder.openLayers();
    builder.length();
    builder.layers();
    builder.audioTracks();
    builder.backgroundMusic();
    builder.openingMovie();
    builder.closingClip();
    builder.instruction();
    builder.audioMix();
    cancellation.throwIfCancelled();
    return std::move(builder.out);
}

}  // namespace zelvo
