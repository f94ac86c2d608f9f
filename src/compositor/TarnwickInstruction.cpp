#include "compositor/TarnwickInstruction.h"

#include "compositor/BackgroundRenderer.h"
#include "compositor/CameraBubbleRenderer.h"
#include "compositor/CaptionRenderer.h"
#include "compositor/CursorRenderer.h"
#include "compositor/DrawingOverlayRenderer.h"
#include "compositor/KeyboardOverlayRenderer.h"
#include "compositor/LogoOverlayRenderer.h"
#include "compositor/TouchOverlayRenderer.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zelvo {

TarnwickInstruction::TarnwickInstruction(TarnwickInstructionInputs inputs)
    : TarnwickInstructionInputs(std::move(inputs)) {
    std::vector<std::int32_t> tracks;
    for (const auto& info : layerInfos)
        if (info.trackID != 0) tracks.push_back(info.trackID);  // 0: a layer without pictures
    requiredTracks_ = std::move(tracks);
    if (!cursorEvents) cursorEvents = TimelineContent::emptyCursorEvents();
    const double duration = cursorSettings.clickZoomDuration;
    const auto style = animationSettings.screenStyle;
    if (!clickZoomGrouping || !clickZoomGrouping->groups(cursorEvents, duration, style)) {
        auto grouping = std::make_shared<ClickZoomGrouping>();
        grouping->events = cursorEvents;
        grouping->settingDuration = duration;
        grouping->style = style;
        grouping->bursts = buildClickZoomBursts(*cursorEvents, duration, style);
        clickZoomGrouping = std::move(grouping);
    }
}

void TarnwickInstruction::setCloserOverlay(std::int32_t trackID, double startTime, Size renderSize) {
    closerTrackID_ = trackID;
    closerStartTime_ = startTime;
    closerRenderSize_ = renderSize;
    auto tracks = requiredTracks_.value_or(std::vector<std::int32_t>{});
    tracks.push_back(trackID);
    requiredTracks_ = std::move(tracks);
}

void TarnwickInstruction::setOpeningMovie(std::int32_t trackID) {
    openingTrackID_ = trackID;
    auto tracks = requiredTracks_.value_or(std::vector<std::int32_t>{});
    tracks.push_back(trackID);
    requiredTracks_ = std::move(tracks);
}

Image TarnwickInstruction::renderBackground(Size size, double time) const {
    if (backgroundChangesOverTime(background))
        return zelvo::renderBackground(background, backgroundImage, backgroundBlur(), size, time);
    auto& cache = *backgroundCache_;
    const auto cached = [&]() -> std::optional<Image> {
        std::lock_guard lock(cache.lock);
        if (!cache.image.isEmpty() && cache.size == size) return cache.image;
        return std::nullopt;
    };
    if (auto image = cached()) return *image;
    // The first frames are drawn side by side; only one of them makes the background.
    std::lock_guard rendering(cache.rendering);
    if (auto image = cached()) return *image;
    Image image = zelvo::renderBackground(background, backgroundImage, backgroundBlur(), size, time);
    if (!image.isInfinite()) image = image.rendered();
    std::lock_guard lock(cache.lock);
    cache.size = size;
    cache.image = image;
    return image;
}

namespace {

// Whether two evaluated images are the same pixels in the same place.
bool samePixels(const Image& a, const Image& b) {
    if (a.extent() != b.extent()) return false;
    const QImage x = a.toQImage(), y = b.toQImage();
    return !x.isNull() && x.constBits() == y.constBits();
}

}  // namespace

Image TarnwickInstruction::renderBackgroundUnder(const Image& shadow, Size size, double time) const {
    const Rect frameRect{0, 0, size.width, size.height};
    auto& cache = *backgroundCache_;
    {
        std::lock_guard lock(cache.lock);
        if (!cache.underShadow.isEmpty() && cache.size == size && samePixels(cache.shadow, shadow))
            return cache.underShadow;
    }
    const Image background = renderBackground(size, time).cropped(frameRect);
    std::shared_ptr<PixelBuffer> pixels =
        Image::acquireBuffer(int(std::lround(size.width)), int(std::lround(size.height)));
    if (!pixels) return background;
    background.renderInto(*pixels, 0, 0);
    shadow.drawOnto(*pixels, 0, 0);
    Image made = Image::fromPixels(std::move(pixels));
    std::lock_guard lock(cache.lock);
    if (cache.size == size) {
        cache.shadow = shadow;
        cache.underShadow = made;
    }
    return made;
}

Image TarnwickInstruction::renderCursor(double t, Size size, const LayerStates* overrides) const {
    if (!cursorSettings.isVisible) return {};
    const CursorLook look{animationSettings.motionBlur, touchSettings, clickEffectPointScale};
    return zelvo::renderCursor(*cursorEvents, cursorSettings, t, screenUnionFrame(size, overrides), size,
                               look);
}

std::optional<Rect> TarnwickInstruction::clickEffectArea(double t, Size size, const LayerStates* overrides,
                                                         double pointScale) const {
    if (!cursorSettings.isVisible) return std::nullopt;
    const auto at = cursorPoint(*cursorEvents, cursorSettings, t, screenUnionFrame(size, overrides));
    if (!at) return std::nullopt;
    return clickEffectBounds(*cursorEvents, cursorSettings, t, *at, size, pointScale);
}

void TarnwickInstruction::drawTouchGestures(double t, Size size, const LayerStates* overrides,
                                            PixelBuffer& frame) const {
    if (touchGestures.empty() || !touchSettings.isVisible) return;
    zelvo::drawTouchGestures(touchGestures, touchSettings, t, screenUnionFrame(size, overrides), size, frame);
}

Image TarnwickInstruction::renderDrawing(double t, Size size, const LayerStates* overrides) const {
    if (drawingStrokes.empty()) return {};
    return zelvo::renderDrawing(drawingStrokes, t, screenUnionFrame(size, overrides), size);
}

Image TarnwickInstruction::renderCameraCursorBubble(const Image& camera, double t, Size size,
                                                    const LayerStates* overrides) const {
    const auto screen =
        std::find_if(layerInfos.begin(), layerInfos.end(), [](const auto& i) { return i.isScreen; });
    if (screen == layerInfos.end()) return {};
    const auto cam =
        std::find_if(layerInfos.begin(), layerInfos.end(), [](const auto& i) { return !i.isScreen; });
    const BorderSettings border = cameraBubbleBorder(cam != layerInfos.end() ? &cam->layer.border : nullptr);
    return zelvo::renderCameraCursorBubble(camera, *cursorEvents, cursorSettings,
                                           animationSettings.cursorStyle, border, t,
                                           screenUnionFrame(size, overrides), size);
}

Image TarnwickInstruction::renderOverlays(const Image& base, double t, Size size) const {
    const PixelRect bounds = base.cropped({0, 0, size.width, size.height}).pixelBounds();
    if (bounds.isEmpty() || bounds.x != 0 || bounds.y != 0) return base;
    std::shared_ptr<PixelBuffer> frame = Image::acquireBuffer(bounds.width, bounds.height);
    if (!frame) return base;
    base.renderInto(*frame, 0, 0);
    drawOverlays(*frame, t, size);
    return Image::fromPixels(std::move(frame)).cropped(base.extent());
}

void TarnwickInstruction::drawOverlays(PixelBuffer& frame, double t, Size size) const {
    if (logoOverlay) {
        const auto ptr = [](const std::optional<Image>& i) { return i ? &*i : nullptr; };
        // The brightness behind the logo is read from the frame as it is now, before the logo.
        const Image now = Image::fromPixels(PixelBufferRef(std::shared_ptr<const PixelBuffer>(), &frame));
        const Image logo = renderLogoOverlay(
            Image(), *logoOverlay,
            {ptr(logoImage), logoVariantSet.has_value(), ptr(logoDarkImage), ptr(logoLightImage)}, size,
            &now);
        logo.drawOnto(frame, 0, 0);
    }
    renderCaption(t, size).drawOnto(frame, 0, 0);
    renderKeyboardOverlay(t, size).drawOnto(frame, 0, 0);
}

Image TarnwickInstruction::renderCaption(double t, Size size) const {
    if (captionSegments.empty()) return {};
    return zelvo::renderCaption(captionSegments, t, size);
}

Image TarnwickInstruction::renderKeyboardOverlay(double t, Size size) const {
    if (!keyboardOverlaySettings) return {};
    return zelvo::renderKeyboardOverlay(keyEvents, *keyboardOverlaySettings, !captionSegments.empty(), t,
                                        size);
}

double viewKeyframeEasing(ViewKeyframe::ViewEasing easing, double p) {
    switch (easing) {
        case ViewKeyframe::ViewEasing::linear:
            return p;
        case ViewKeyframe::ViewEasing::easeIn:
            return p * p;
        case ViewKeyframe::ViewEasing::easeOut:
            return 1 - (1 - p) * (1 - p);
        case ViewKeyframe::ViewEasing::easeInOut:
        case ViewKeyframe::ViewEasing::spring:
            return p < 0.5 ? 2 * p * p : 1 - (2 - 2 * p) * (2 - 2 * p) / 2;
    }
    return p;
}

std::optional<LayerStates> TarnwickInstruction::interpolatedLayerStates(double t) const {
    if (viewKeyframes.empty()) return std::nullopt;
    if (viewKeyframes.size() == 1) return LayerStates(viewKeyframes[0].layerStates);
    std::vector<const ViewKeyframe*> sorted;
    for (const auto& k : viewKeyframes) sorted.push_back(&k);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->time < b->time; });
    if (t <= sorted.front()->time) return LayerStates(sorted.front()->layerStates);
    if (t >= sorted.back()->time) return LayerStates(sorted.back()->layerStates);
    std::size_t i = 0;
    while (i + 1 < sorted.size() && !(sorted[i]->time <= t && t < sorted[i + 1]->time)) ++i;
    const ViewKeyframe& a = *sorted[i];
    const ViewKeyframe& b = *sorted[std::min(i + 1, sorted.size() - 1)];
    if (!(b.time - a.time > 0)) return LayerStates(a.layerStates);
    const double e = viewKeyframeEasing(b.easing, (t - a.time) / (b.time - a.time));
    const auto mix = [e](double x, double y) { return x + (y - x) * e; };
    LayerStates out = b.layerStates;
    for (const auto& [id, sa] : a.layerStates) {
        const auto it = b.layerStates.find(id);
        if (it == b.layerStates.end()) {
            out[id] = sa;
            continue;
        }
        const auto& sb = it->second;
        ViewKeyframe::LayerState s = e < 0.5 ? sa : sb;
        s.position = {mix(sa.position.x, sb.position.x), mix(sa.position.y, sb.position.y)};
        s.size = {mix(sa.size.width, sb.size.width), mix(sa.size.height, sb.size.height)};
        s.cornerRadius = mix(sa.cornerRadius, sb.cornerRadius);
        s.opacity = mix(sa.opacity, sb.opacity);
        out[id] = s;
    }
    return out;
}

std::optional<ClickZoomResult> TarnwickInstruction::clickZoomState(double t) const {
    return zelvo::clickZoomState(clickZoomGrouping->bursts, *cursorEvents, cursorSettings,
                                 animationSettings.screenStyle, t);
}

Point TarnwickInstruction::interpolatedCursorPosition(double t, Point fallback) const {
    return zelvo::interpolatedCursorPosition(*cursorEvents, t, fallback);
}

Rect TarnwickInstruction::screenUnionFrame(Size render, const LayerStates* overrides) const {
    const Rect whole{0, 0, render.width, render.height};
    std::optional<Rect> united;
    for (const auto& info : layerInfos) {
        if (!info.isScreen) continue;
        Point position = info.layer.position;
        Size size = info.layer.size;
        if (overrides) {
            if (const auto it = overrides->find(info.layer.id); it != overrides->end()) {
                position = it->second.position;
                size = it->second.size;
            }
        }
        const Size box = info.targetSize(render, size);
        const Rect r{render.width * position.x - box.width / 2, render.height * position.y - box.height / 2,
                     box.width, box.height};
        united = united ? united->unionWith(r) : r;
    }
    if (!united || united->isEmpty()) return whole;
    return *united;
}

}  // namespace zelvo
