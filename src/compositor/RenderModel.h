#pragma once
// The one way from a project document to the compositor's render model. The export, the editor's
// canvas and Instant mode all build their instruction here, so that each draws the same frame from
// the same document; only the sources differ (composition tracks, preview players).
// Any thread: pure functions of their arguments (decoding the pictures reads files).

#include "compositor/TarnwickInstruction.h"
#include "model/ProjectDocument.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelvo {

// A layer's decoded source: the track its pictures arrive on and their geometry.
struct LayerSource {
    Uuid layerID;
    std::int32_t trackID = 0;
    Size naturalSize;
    AffineTransform preferredTransform;
    // The movie's length, which ends the layer's pictures as the export places them; none: not yet
    // known, each clip then runs its whole length.
    std::optional<MediaTime> sourceDuration{};
};

// The still pictures a document names, decoded. A picture that is absent or does not decode is none.
struct DocumentPictures {
    std::optional<Image> background;
    std::optional<Image> logo;
    std::optional<Image> logoDark;
    std::optional<Image> logoLight;

    // Everything but the background, which a caller may decode beside other work.
    static DocumentPictures decodeLogo(const ProjectStyle& style);
    static DocumentPictures decode(const ProjectStyle& style);
};

// A closing movie whose pictures arrive on `trackID`, `length` long.
struct ClosingClipSource {
    std::int32_t trackID = 0;
    MediaTime length;
};

struct RenderModelRequest {
    MediaTimeRange timeRange;
    Size renderSize;                   // the frame the compositor fills
    double canvasHeight = 1080;        // the editor canvas's height: the reference for corner radii
    std::vector<LayerSource> sources;  // the layers that have pictures
    DocumentPictures pictures;
    // Placed over the end of the time range, which then runs on to the clip's end.
    std::optional<ClosingClipSource> closing{};
    // The opening slide's movie ("Video" mode), when it is shown, arrives on this track.
    std::optional<std::int32_t> openingTrack{};
    // The editor's preview draws the click effects, which the export leaves out.
    bool drawsClickEffects = false;
    // An earlier model's click-zoom bursts, taken over when they still fit.
    std::shared_ptr<const ClickZoomGrouping> clickZoomGrouping{};
};

// What one layer's record takes from the canvas around it.
struct LayerRecordValues {
    bool isScreen = true;
    double contentPadding = 0;
    double contentCornerRadius = 0;
    Size renderSize;  // the even render size the compositor fills
    double cornerRadiusReferenceHeight = 1080;
    Size maskSize;  // the layer's box with content and layer padding taken off
    std::vector<std::pair<double, double>> hiddenRanges;  // closed, timeline seconds, track order
};

bool isScreenSource(const CapturedSource& source);
// One range per disabled clip of the layer (duration above 0) on its timeline track; unsorted, unmerged.
std::vector<std::pair<double, double>> hiddenRanges(const Track* layerTrack, const Uuid& layerID);
// Where the layer's track holds pictures over `length`, as the export places its clips; half-open
// spans in seconds.
std::vector<std::pair<double, double>> layerPictureSpans(const Track* layerTrack, const Uuid& layerID,
                                                         const std::optional<MediaTime>& sourceDuration,
                                                         const MediaTime& length);
LayerRecordValues layerRecordValues(const VideoLayer& layer, const Track* layerTrack,
                                    const BackgroundSettings& background, double canvasHeight,
                                    const Size& renderSize);

// The record of one layer drawn from `source`.
ExportLayerInfo layerRecord(const VideoLayer& layer, const LayerSource& source, const Track* layerTrack,
                            const BackgroundSettings& background, double canvasHeight, Size renderSize);

// Whether the layer is shown at any time: by its own switch, or by a view keyframe's state for it.
// A layer that never shows needs no picture, and the export does not open its movie.
bool layerMayShow(const VideoLayer& layer, const std::vector<ViewKeyframe>& keyframes);

// The render model of `document` over the request's time range, with the closing clip when asked
// for. Every layer of the document has a record, in the document's order, so a hidden layer or one
// without a source keeps its place (and its share of the screen area) and draws nothing; a source
// whose layer the document does not hold is left out. Each record's pictures stop where its clips
// place none, as the export places them.
TarnwickInstructionInputs renderModelInputs(const ProjectDocument& document, RenderModelRequest request);
std::shared_ptr<TarnwickInstruction> buildRenderModel(const ProjectDocument& document,
                                                      RenderModelRequest request);

// The image of a background or logo file, or none when it is absent or does not decode.
std::optional<Image> decodedImageFile(const std::optional<std::filesystem::path>& file);
std::optional<Image> decodedImageData(const std::optional<Data>& bytes);

}  // namespace zelvo
