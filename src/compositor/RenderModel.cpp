#include "compositor/RenderModel.h"

#include "compositor/ClipPlacement.h"
#include "compositor/ClosingClip.h"
#include "platform/image/ImageDecoder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zelvo {
namespace {

// The last 1.5 s fade to black when the closer asks for it.
constexpr double kEndFade = 1.5;

}  // namespace

std::optional<Image> decodedImageFile(const std::optional<std::filesystem::path>& file) {
    std::error_code failed;
    if (!file || !std::filesystem::is_regular_file(*file, failed)) return std::nullopt;
    try {
        return decodeImageFile(*file);
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::optional<Image> decodedImageData(const std::optional<Data>& bytes) {
    if (!bytes || bytes->empty()) return std::nullopt;
    try {
        return decodeImage(*bytes);
    } catch (const Error&) {
        return std::nullopt;
    }
}

DocumentPictures DocumentPictures::decodeLogo(const ProjectStyle& style) {
    DocumentPictures pictures;
    if (!style.logoOverlay) return pictures;
    pictures.logo = decodedImageData(style.logoOverlay->imageData);
    if (const LogoVariantSet* set = style.logoOverlay->activeSet(style.logoSets)) {
        pictures.logoDark = decodedImageData(set->darkImageData);
        pictures.logoLight = decodedImageData(set->lightImageData);
    }
    return pictures;
}

DocumentPictures DocumentPictures::decode(const ProjectStyle& style) {
    DocumentPictures pictures = decodeLogo(style);
    pictures.background = decodedImageFile(style.background.imageURL);
    return pictures;
}

bool isScreenSource(const CapturedSource& source) { return !source.isCamera(); }

std::vector<std::pair<double, double>> hiddenRanges(const Track* layerTrack, const Uuid& layerID) {
    std::vector<std::pair<double, double>> ranges;
    if (!layerTrack) return ranges;
    for (const Clip& clip : layerTrack->clips) {
        if (clip.layerID != layerID || !clip.isDisabled || !(clip.duration > 0)) continue;
        ranges.emplace_back(clip.startTime, std::max(clip.startTime, clip.startTime + clip.duration));
    }
    return ranges;
}

std::vector<std::pair<double, double>> layerPictureSpans(const Track* layerTrack, const Uuid& layerID,
                                                         const std::optional<MediaTime>& sourceDuration,
                                                         const MediaTime& length) {
    // Longer than any project: a clip whose movie's length is not known runs its whole length.
    const MediaTime unknown = MediaTime::fromSeconds(1e7);
    return pictureSpans(videoPlacement(layerTrack, layerID, sourceDuration.value_or(unknown), length));
}

LayerRecordValues layerRecordValues(const VideoLayer& layer, const Track* layerTrack,
                                    const BackgroundSettings& background, double canvasHeight,
                                    const Size& renderSize) {
    LayerRecordValues values;
    values.isScreen = isScreenSource(layer.source);
    if (values.isScreen) {
        values.contentPadding = background.contentPadding;
        values.contentCornerRadius = background.contentCornerRadius;
    }
    values.renderSize = renderSize;
    values.cornerRadiusReferenceHeight = canvasHeight;
    const double factor = (1 - 2 * values.contentPadding) * (1 - 2 * layer.padding);
    values.maskSize = {layer.size.width * renderSize.width * factor,
                       layer.size.height * renderSize.height * factor};
    values.hiddenRanges = hiddenRanges(layerTrack, layer.id);
    return values;
}

ExportLayerInfo layerRecord(const VideoLayer& layer, const LayerSource& source, const Track* layerTrack,
                            const BackgroundSettings& background, double canvasHeight, Size renderSize) {
    const LayerRecordValues values = layerRecordValues(layer, layerTrack, background, canvasHeight, renderSize);
    ExportLayerInfo info;
    info.trackID = source.trackID;
    info.layer = layer;
    info.isScreen = values.isScreen;
    info.contentPadding = values.contentPadding;
    info.contentCornerRadius = values.contentCornerRadius;
    info.preferredTransform = source.preferredTransform;
    info.naturalSize = source.naturalSize;
    info.renderSize = values.renderSize;
    info.cornerRadiusReferenceHeight = values.cornerRadiusReferenceHeight;
    info.hiddenRanges = values.hiddenRanges;
    info.maskImage = ExportLayerInfo::makeMask(info);
    return info;
}

bool layerMayShow(const VideoLayer& layer, const std::vector<ViewKeyframe>& keyframes) {
    if (layer.isVisible) return true;
    return std::any_of(keyframes.begin(), keyframes.end(), [&](const ViewKeyframe& k) {
        const auto it = k.layerStates.find(layer.id);
        return it != k.layerStates.end() && it->second.isVisible;
    });
}

TarnwickInstructionInputs renderModelInputs(const ProjectDocument& d, RenderModelRequest request) {
    TarnwickInstructionInputs in;
    in.timeRange = request.timeRange;
    const std::vector<Track> videoTracks = d.timeline.videoTracks();
    for (const VideoLayer& layer : d.layers) {
        const auto found = std::find_if(request.sources.begin(), request.sources.end(),
                                        [&](const LayerSource& s) { return s.layerID == layer.id; });
        LayerSource source;
        source.layerID = layer.id;
        if (found != request.sources.end()) source = *found;
        const Track* track = layerTimelineTrack(videoTracks, layer.id);
        ExportLayerInfo info = layerRecord(layer, source, track, d.background, request.canvasHeight,
                                           request.renderSize);
        info.pictureSpans = found == request.sources.end()
                                ? std::vector<std::pair<double, double>>{}
                                : layerPictureSpans(track, layer.id, source.sourceDuration,
                                                    request.timeRange.duration);
        in.layerInfos.push_back(std::move(info));
    }
    in.background = d.background;
    in.backgroundImage = std::move(request.pictures.background);
    if (d.showCaptions) in.captionSegments = d.transcriptionSegments;
    in.logoOverlay = d.logoOverlay;
    if (d.logoOverlay) {
        in.logoImage = std::move(request.pictures.logo);
        if (const LogoVariantSet* set = d.logoOverlay->activeSet(d.logoSets)) {
            in.logoVariantSet = *set;
            in.logoDarkImage = std::move(request.pictures.logoDark);
            in.logoLightImage = std::move(request.pictures.logoLight);
        }
    }
    in.keyEvents = *d.timeline.keyEvents;
    if (d.keyboardOverlaySettings.isEnabled) in.keyboardOverlaySettings = d.keyboardOverlaySettings;
    in.viewKeyframes = d.viewKeyframes;
    in.cursorEvents = d.timeline.cursorEvents;
    in.cursorSettings = d.cursorSettings;
    in.animationSettings = d.animationSettings;
    in.thumbnailSettings = d.thumbnailSettings;
    in.drawingStrokes = d.timeline.drawingStrokes;
    in.touchGestures = d.timeline.touchGestures;
    in.touchSettings = d.touchSettings;
    in.fadeOutDuration = d.closerSettings.fadeToBlack ? kEndFade : 0;
    in.clickZoomGrouping = std::move(request.clickZoomGrouping);
    if (request.drawsClickEffects && request.canvasHeight > 0)
        in.clickEffectPointScale = request.renderSize.height / request.canvasHeight;
    return in;
}

std::shared_ptr<TarnwickInstruction> buildRenderModel(const ProjectDocument& document,
                                                      RenderModelRequest request) {
    const std::optional<ClosingClipSource> closing = request.closing;
    const std::optional<std::int32_t> opening = request.openingTrack;
    const MediaTime length = request.timeRange.duration;
    const Size renderSize = request.renderSize;
    auto instruction = std::make_shared<TarnwickInstruction>(renderModelInputs(document, std::move(request)));
    if (opening) instruction->setOpeningMovie(*opening);
    if (closing) placeClosingClip(*instruction, closing->trackID, closingTiming(length, closing->length), renderSize);
    return instruction;
}

}  // namespace zelvo
