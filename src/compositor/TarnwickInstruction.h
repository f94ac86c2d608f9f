#pragma once
// The render model of one export (or one Instant frame): every input the compositor draws a frame
// from, with its clicks grouped into zoom bursts once. Built on the caller's thread, then only read
// by the compositor's threads (the caller makes its last change before the first frame).

#include "compositor/ClickZoom.h"
#include "compositor/ExportLayerInfo.h"
#include "model/AnimationSettings.h"
#include "model/BackgroundSettings.h"
#include "model/CursorEvent.h"
#include "model/CursorSettings.h"
#include "model/DrawingStroke.h"
#include "model/KeyboardOverlaySettings.h"
#include "model/LogoOverlay.h"
#include "model/ThumbnailSettings.h"
#include "model/TouchGesture.h"
#include "model/Timeline.h"
#include "model/TouchVisualizationSettings.h"
#include "model/TranscriptionSegment.h"
#include "model/ViewKeyframe.h"
#include "platform/image/Image.h"
#include "platform/media/VideoComposition.h"

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelvo {

using LayerStates = std::unordered_map<Uuid, ViewKeyframe::LayerState>;

// The clicks of one cursor-event list grouped into zoom bursts under one zoom duration and screen
// style. Models share it, so that a model rebuilt for another change (a trim, a moved layer) groups
// the clicks again only when the list or those settings changed.
struct ClickZoomGrouping {
    CursorEventList events;
    double settingDuration = 0;
    AnimationSettings::ScreenAnimationStyle style{};
    std::vector<ClickZoomBurst> bursts;

    bool groups(const CursorEventList& list, double duration,
                AnimationSettings::ScreenAnimationStyle screenStyle) const {
        return events == list && settingDuration == duration && style == screenStyle;
    }
};

// The inputs in the order the instruction stores them.
struct TarnwickInstructionInputs {
    MediaTimeRange timeRange;
    std::vector<ExportLayerInfo> layerInfos;  // drawing order, bottom first
    BackgroundSettings background;
    std::optional<Image> backgroundImage;
    std::vector<TranscriptionSegment> captionSegments;
    std::optional<LogoOverlay> logoOverlay;
    std::optional<Image> logoImage;
    std::optional<LogoVariantSet> logoVariantSet;
    std::optional<Image> logoDarkImage;
    std::optional<Image> logoLightImage;
    std::vector<KeyEvent> keyEvents;
    std::optional<KeyboardOverlaySettings> keyboardOverlaySettings;
    std::vector<ViewKeyframe> viewKeyframes;
    CursorEventList cursorEvents = TimelineContent::emptyCursorEvents();  // sorted by time; never null
    // An earlier model's bursts, taken over when they were grouped from the same list and settings.
    std::shared_ptr<const ClickZoomGrouping> clickZoomGrouping;
    CursorSettings cursorSettings;
    AnimationSettings animationSettings;
    ThumbnailSettings thumbnailSettings;
    std::vector<DrawingStroke> drawingStrokes;
    std::vector<TouchGesture> touchGestures;
    TouchVisualizationSettings touchSettings;
    double fadeOutDuration = 0;
    // The editor's preview draws the cursor's click effects, at this many frame pixels a point of
    // its canvas; none: none are drawn, as in the export.
    std::optional<double> clickEffectPointScale;
};

class TarnwickInstruction final : public VideoCompositionInstruction, public TarnwickInstructionInputs {
public:
    explicit TarnwickInstruction(TarnwickInstructionInputs inputs);

    MediaTimeRange timeRange() const override { return TarnwickInstructionInputs::timeRange; }
    std::optional<std::vector<std::int32_t>> requiredSourceTrackIDs() const override {
        return requiredTracks_;
    }
    void setTimeRange(const MediaTimeRange& range) { TarnwickInstructionInputs::timeRange = range; }
    void setFadeOutDuration(double seconds) { fadeOutDuration = seconds; }
    // The closing clip covers the frame from `startTime`; its track is read too.
    void setCloserOverlay(std::int32_t trackID, double startTime, Size renderSize);
    // The opening slide's movie ("Video" mode) arrives on this track; its track is read too.
    void setOpeningMovie(std::int32_t trackID);
    std::int32_t openingTrackID() const { return openingTrackID_; }

    double backgroundBlur() const { return background.backgroundBlur; }
    std::int32_t closerTrackID() const { return closerTrackID_; }
    double closerStartTime() const { return closerStartTime_; }
    Size closerRenderSize() const { return closerRenderSize_; }
    const std::vector<ClickZoomBurst>& clickZoomBursts() const { return clickZoomGrouping->bursts; }

    // Per-frame queries.
    Image renderBackground(Size size, double time) const;
    // The still background with `shadow` (a shadow nothing else lies under) drawn over it, evaluated
    // over the frame once per size and shadow: the shadow's blend is a pass over most of the frame
    // that gives the same pixels on every frame while its layer stays put.
    Image renderBackgroundUnder(const Image& shadow, Size size, double time) const;
    std::optional<LayerStates> interpolatedLayerStates(double time) const;
    std::optional<ClickZoomResult> clickZoomState(double time) const;
    // The union of the screen layers' boxes in frame pixels (top-left origin); the whole frame
    // without screen layers.
    Rect screenUnionFrame(Size renderSize, const LayerStates* overrides) const;
    Point interpolatedCursorPosition(double time, Point fallback) const;
    // The overlays on the recorded screen, mapped into the screen layers' area at `time`.
    Image renderCursor(double time, Size renderSize, const LayerStates* overrides) const;
    // Where a click effect drawn at `pointScale` pixels a point lies at `time`, before a click zoom
    // magnifies it; none when no effect shows.
    std::optional<Rect> clickEffectArea(double time, Size renderSize, const LayerStates* overrides,
                                        double pointScale) const;
    // Drawn straight over the frame.
    void drawTouchGestures(double time, Size renderSize, const LayerStates* overrides, PixelBuffer& frame) const;
    Image renderDrawing(double time, Size renderSize, const LayerStates* overrides) const;
    // The camera in a bubble beside the cursor; empty without a screen layer.
    Image renderCameraCursorBubble(const Image& camera, double time, Size renderSize,
                                   const LayerStates* overrides) const;
    // The logo, the caption and the key row over `base`; drawn after the click zoom, so never
    // magnified.
    Image renderOverlays(const Image& base, double time, Size renderSize) const;
    // The same drawn straight onto `frame` (its pixel (0, 0) is the frame's top-left corner).
    void drawOverlays(PixelBuffer& frame, double time, Size renderSize) const;
    Image renderCaption(double time, Size renderSize) const;
    Image renderKeyboardOverlay(double time, Size renderSize) const;

private:
    std::optional<std::vector<std::int32_t>> requiredTracks_;
    std::int32_t closerTrackID_ = 0;
    std::int32_t openingTrackID_ = 0;
    double closerStartTime_ = 0;
    Size closerRenderSize_;
    // The background does not change from frame to frame; it is drawn once per render size.
    struct BackgroundCache {
        std::mutex lock;
        std::mutex rendering;  // one thread renders a missing background, the others wait for it
        Size size;
        Image image;
        Image shadow, underShadow;  // the last shadow asked for and the background with it
    };
    std::unique_ptr<BackgroundCache> backgroundCache_ = std::make_unique<BackgroundCache>();
};

// The eased share of the way from one view keyframe to the next, by the easing of the next.
double viewKeyframeEasing(ViewKeyframe::ViewEasing easing, double p);

}  // namespace zelvo
