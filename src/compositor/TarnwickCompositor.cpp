#include "compositor/TarnwickCompositor.h"

#include "compositor/AnimatedGradientRenderer.h"
#include "compositor/BackgroundRenderer.h"
#include "compositor/LayerAnimator.h"
#include "compositor/OpeningSlide.h"
#include "platform/core/Error.h"
#include "platform/image/ImageDecoder.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace zelvo {

namespace {

Image decodedOrEmpty(const Data& bytes) {
    try {
        return decodeImage(bytes);
    } catch (const std::exception&) {
        return {};  // a slide image that does not decode leaves the frame as it was
    }
}

Image scaledAbout(const Image& image, double scale, Point pivot) {
    return image.transformed(AffineTransform::translation(-pivot.x, -pivot.y)
                                 .concatenated(AffineTransform::scale(scale, scale))
                                 .concatenated(AffineTransform::translation(pivot.x, pivot.y)));
}

// The keyframed state of the layer at the frame's time, if any.
const ViewKeyframe::LayerState* overrideOf(const LayerStates* states, const ExportLayerInfo& info) {
    if (!states) return nullptr;
    const auto it = states->find(info.layer.id);
    return it != states->end() ? &it->second : nullptr;
}

struct HeldLayer {
    Image image;
    Point anchor;
};

}  // namespace

PixelBufferRef TarnwickCompositor::render(const VideoCompositionRequest& request) {
    const auto* instruction = dynamic_cast<const TarnwickInstruction*>(request.videoCompositionInstruction());
    if (!instruction) throw Error(kErrorDomain, -1, "Invalid instruction type");
    const auto& context = request.renderContext();
    // The background replaces every pixel first, so a reused buffer need not be cleared.
    std::shared_ptr<PixelBuffer> out =
        context.width > 0 && context.height > 0 ? context.newPixelBuffer(FramePool::Fill::Any) : nullptr;
    if (!out) throw Error(kErrorDomain, -2, "Cannot allocate output buffer");

    SourceFrames sources;
    const auto add = [&](std::int32_t track) {
        if (auto frame = request.sourceFrameByTrackID(track))
            sources[track] = Image::fromPixels(std::move(frame));
        else
            sources.erase(track);
    };
    for (const auto& info : instruction->layerInfos)
        if (info.trackID != 0) add(info.trackID);
    if (instruction->closerTrackID() != 0) add(instruction->closerTrackID());
    if (instruction->openingTrackID() != 0) add(instruction->openingTrackID());

    compositeFrameInto(*instruction, sources, {double(context.width), double(context.height)},
                       request.compositionTime().seconds(), *out);
    return out;
}

std::optional<DrawnPictureSize> TarnwickCompositor::drawnSize(const DrawnPictureQuery& query) const {
    const auto* ins = dynamic_cast<const TarnwickInstruction*>(query.instruction);
    if (!ins || query.trackID == 0 || query.trackID == ins->closerTrackID() || !query.time.isNumeric())
        return std::nullopt;
    const ExportLayerInfo* layer = nullptr;
    for (const auto& info : ins->layerInfos) {
        if (info.trackID != query.trackID) continue;
        if (layer) return std::nullopt;  // drawn by two layers, perhaps at two sizes
        layer = &info;
    }
    if (!layer) return std::nullopt;
    const bool cameraMode = ins->cursorSettings.isVisible && ins->cursorSettings.cameraCursorEnabled;
    if (cameraMode && !layer->isScreen) return std::nullopt;
    const auto states = ins->interpolatedLayerStates(query.time.seconds());
    const auto box = layer->drawnPictureSize({double(query.renderWidth), double(query.renderHeight)},
                                             overrideOf(states ? &*states : nullptr, *layer));
    if (!box || query.sourceWidth <= 0 || query.sourceHeight <= 0) return box;
    // Only a reduction past half is made in the conversion, as the frame's own resampling makes it:
    // whole blocks of the source averaged (one area filter over the whole step would keep detail the
    // export has never shown), the rest sampled by the frame. A milder one costs the conversion more
    // than the frame's own resampling of the picture at its size.
    const double scale =
        std::max(double(box->width) / query.sourceWidth, double(box->height) / query.sourceHeight);
    if (!(scale < 0.5)) return std::nullopt;
    const double block = std::min(256.0, std::floor(1 / scale));
    return DrawnPictureSize{std::max(int(std::lround(box->width / scale / block)), box->width),
                            std::max(int(std::lround(box->height / scale / block)), box->height)};
}

Image TarnwickCompositor::compositeFrame(const TarnwickInstruction& ins, const SourceFrames& sources,
                                         Size size, double t) {
    const Rect frameRect{0, 0, size.width, size.height};
    const PixelRect bounds = Image::solid(Color::clear(), frameRect).pixelBounds();
    if (bounds.isEmpty()) return {};
    std::shared_ptr<PixelBuffer> frame = Image::acquireBuffer(bounds.width, bounds.height);
    if (!frame) return {};
    compositeFrameInto(ins, sources, size, t, *frame);
    return Image::fromPixels(std::move(frame)).cropped(frameRect);
}

namespace {

// `image` written over the whole of `target`, replacing what was there.
void replaceWith(PixelBuffer& target, const Image& image) { image.renderInto(target, 0, 0); }

// A picture that replaces the frame, over black where it is clear: a movie's frame is opaque.
Image onBlack(const Image& picture, const Rect& frameRect) {
    return picture.composited(Image::solid(Color::black(), frameRect)).cropped(frameRect);
}

Image frameImage(const PixelBuffer& frame) {
    // A view of the frame's current pixels; used only before the frame is drawn on again.
    return Image::fromPixels(PixelBufferRef(std::shared_ptr<const PixelBuffer>(), &frame));
}

}  // namespace

void TarnwickCompositor::prepareFrame(const TarnwickInstruction& ins, Size size, double t) {
    std::vector<std::future<void>> making;
    if (!backgroundChangesOverTime(ins.background))
        making.push_back(std::async(std::launch::async, [&] { (void)ins.renderBackground(size, t); }));
    const auto states = ins.interpolatedLayerStates(t);
    const bool cameraMode = ins.cursorSettings.isVisible && ins.cursorSettings.cameraCursorEnabled;
    for (const auto& info : ins.layerInfos) {
        const ViewKeyframe::LayerState* ov = overrideOf(states ? &*states : nullptr, info);
        if (!info.isShownAt(t, ov) || (cameraMode && !info.isScreen)) continue;
        making.push_back(
            std::async(std::launch::async, [&info, size, ov, t] { info.prepareParts(size, ov, t); }));
    }
    // A part that fails here fails again when its frame is drawn, and is reported there.
    for (auto& made : making) {
        try {
            made.get();
        } catch (...) {
        }
    }
}

namespace {

// Everything under the opening slide: background, layers, cursor and the overlays.
void drawUnderSlide(const TarnwickInstruction& ins, const SourceFrames& sources, Size size, double t,
                    PixelBuffer& frame, std::optional<double> effectTime) {
    const double W = size.width, H = size.height;
    const Rect frameRect{0, 0, W, H};
    const bool fitsFrame = frame.width() == std::lround(W) && frame.height() == std::lround(H);
    // The background goes down with the first layer drawn, which may bring its shadow along.
    bool backgroundDrawn = false;
    const auto drawBackground = [&] {
        backgroundDrawn = true;
        if (backgroundChangesOverTime(ins.background) && fitsFrame)
            renderAnimatedGradientInto(frame, packedColors(ins.background.gradientColors),
                                       *ins.background.animatedGradient, t);
        else
            replaceWith(frame, ins.renderBackground(size, t).cropped(frameRect));
    };
    const auto states = ins.interpolatedLayerStates(t);
    const LayerStates* overrides = states ? &*states : nullptr;
    const auto zoom = ins.clickZoomState(t);
    const bool cameraMode = ins.cursorSettings.isVisible && ins.cursorSettings.cameraCursorEnabled;
    const bool zooming = zoom && zoom->scale > 1.001;

    // Every camera layer is held apart during a zoom, in order, so none vanishes.
    std::vector<HeldLayer> held;
    const Image* bubbleSource = nullptr;
    for (const auto& info : ins.layerInfos) {
        const ViewKeyframe::LayerState* ov = overrideOf(overrides, info);
        // A hidden layer keeps its place but draws nothing; nor does one whose track has no picture
        // now, whatever picture a preview player still holds.
        if (!info.isShownAt(t, ov)) continue;
        const auto source = sources.find(info.trackID);
        if (source == sources.end()) continue;
        if (cameraMode && !info.isScreen) {
            bubbleSource = &source->second;  // shown in the cursor bubble instead
            continue;
        }
        LayerParts parts = info.renderParts(source->second, size, ov, t, effectTime);
        // Entrance and exit animations, as the editor plays them.
        const auto animation = layerAnimationState(info.layer, t, ins.timeRange().duration.seconds());
        const bool hold = zooming && !info.isScreen;
        if (animation.isIdentity() && !hold) {
            if (!backgroundDrawn && parts.stored && !parts.shadow.isEmpty() && fitsFrame &&
                !backgroundChangesOverTime(ins.background)) {
                backgroundDrawn = true;
                replaceWith(frame, ins.renderBackgroundUnder(parts.shadow, size, t));
                parts.shadow = {};
            }
            if (!backgroundDrawn) drawBackground();
            parts.drawOnto(frame);
            continue;
        }
        if (!backgroundDrawn) drawBackground();
        Image layer = parts.flattened();
        if (!animation.isIdentity()) {
            const Point p = ov ? ov->position : info.layer.position;
            const double ref = info.cornerRadiusReferenceHeight > 0 ? info.cornerRadiusReferenceHeight : 1080;
            layer = animatedLayer(layer, animation, {W * p.x, H * p.y}, H / ref);
        }
        if (hold)
            held.push_back({std::move(layer), info.layer.anchorPoint});
        else
            layer.drawOnto(frame, 0, 0);
    }

    if (!backgroundDrawn) drawBackground();
    ins.renderCursor(t, size, overrides).drawOnto(frame, 0, 0);
    ins.drawTouchGestures(t, size, overrides, frame);
    ins.renderDrawing(t, size, overrides).drawOnto(frame, 0, 0);
    if (cameraMode) {
        // Without a visible camera, the last camera with a frame, whatever its hidden ranges.
        if (!bubbleSource) {
            for (const auto& info : ins.layerInfos) {
                if (info.isScreen || !info.isVisibleUnder(overrideOf(overrides, info)) || !info.hasPictureAt(t))
                    continue;
                if (const auto it = sources.find(info.trackID); it != sources.end())
                    bubbleSource = &it->second;
            }
        }
        if (bubbleSource)
            ins.renderCameraCursorBubble(*bubbleSource, t, size, overrides).drawOnto(frame, 0, 0);
    }

    if (zooming) {
        const Rect area = ins.screenUnionFrame(size, overrides);
        const Point pivot{area.minX() + zoom->focus.x * area.width(),
                          area.minY() + zoom->focus.y * area.height()};
        // Resampled into a copy first: the zoom reads pixels all over the frame it replaces.
        const Image zoomed = scaledAbout(frameImage(frame), zoom->scale, pivot).cropped(frameRect).rendered();
        replaceWith(frame, zoomed);
    }
    for (const auto& h : held) {
        Image layer = h.image;
        const Rect e = layer.extent();
        if (zoom->cameraScale < 0.999 && e.width() > 0 && e.height() > 0)
            layer = scaledAbout(layer, zoom->cameraScale,
                                {e.minX() + h.anchor.x * e.width(), e.minY() + h.anchor.y * e.height()});
        layer.drawOnto(frame, 0, 0);
    }

    ins.drawOverlays(frame, t, size);
}

}  // namespace

void TarnwickCompositor::compositeFrameInto(const TarnwickInstruction& ins, const SourceFrames& sources,
                                            Size size, double t, PixelBuffer& frame,
                                            std::optional<double> effectTime, SlideUnderlay* underlay) {
    const double W = size.width, H = size.height;
    const Rect frameRect{0, 0, W, H};
    const auto& slide = ins.thumbnailSettings;
    const bool reused = underlay && !underlay->image.isEmpty() && showsSlideText(slide, t);
    if (reused)
        replaceWith(frame, underlay->image);
    else
        drawUnderSlide(ins, sources, size, t, frame, effectTime);

    // Opening slide.
    if (slide.isEnabled) {
        using Mode = ThumbnailSettings::ThumbnailMode;
        switch (slide.mode) {
            case Mode::currentFrame:
                if (t < 1.0 && slide.frameImageData) {
                    if (Image still = decodedOrEmpty(*slide.frameImageData); !still.isEmpty())
                        replaceWith(frame, onBlack(aspectFillImage(still, size), frameRect));
                }
                break;
            case Mode::uploadedImage:
                if (t < slide.stillDuration) {
                    if (slide.imageData) {
                        if (Image still = decodedOrEmpty(*slide.imageData); !still.isEmpty())
                            replaceWith(frame, onBlack(aspectFillImage(still, size), frameRect));
                    }
                    if (slide.imageTextEnabled && !slide.overlayText.empty())
                        renderThumbnailText(slide, 1, size).drawOnto(frame, 0, 0);
                }
                break;
            case Mode::textOverlay:
                if (showsSlideText(slide, t)) {
                    const double f = std::max(1 - t / slide.fadeDuration, 0.0);
                    if (!reused && slide.backgroundBlur > 0) {
                        const Image blurred = frameImage(frame)
                                                  .clampedToExtent()
                                                  .gaussianBlurred(H / 1080 * f * slide.backgroundBlur * 8)
                                                  .cropped(frameRect)
                                                  .rendered();
                        replaceWith(frame, blurred);
                        if (underlay) underlay->image = blurred;
                    } else if (!reused && underlay) {
                        const Image under = frameImage(frame);
                        underlay->image = Image::fromPixels(under.render(under.pixelBounds()));  // a copy
                    }
                    renderThumbnailText(slide, f, size).drawOnto(frame, 0, 0);
                }
                break;
            case Mode::video:
                // The movie covers the frame for its time, as the editor previews it.
                if (t < slide.videoDuration && ins.openingTrackID() != 0) {
                    if (const auto it = sources.find(ins.openingTrackID()); it != sources.end()) {
                        const Rect e = it->second.extent();
                        if (e.width() > 0 && e.height() > 0)
                            replaceWith(frame, onBlack(aspectFillImage(it->second, size), frameRect));
                    }
                }
                break;
        }
    }

    // Closing clip, covering the frame.
    if (ins.closerTrackID() != 0 && t >= ins.closerStartTime()) {
        if (const auto it = sources.find(ins.closerTrackID()); it != sources.end()) {
            const Rect e = it->second.extent();
            if (e.width() > 0 && e.height() > 0) aspectFillImage(it->second, size).drawOnto(frame, 0, 0);
        }
    }

    // Fade to black.
    const double d = ins.timeRange().duration.seconds();
    const double f = ins.fadeOutDuration;
    if (f > 0 && d - f < t && f < d) {
        const double alpha = std::min((t - (d - f)) / f, 1.0);
        Image::solid(Color::black().withAlpha(alpha), frameRect).drawOnto(frame, 0, 0);
    }
}

}  // namespace zelvo
