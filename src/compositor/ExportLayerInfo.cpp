#include "compositor/ExportLayerInfo.h"

#include "compositor/BeautyFilterProcessor.h"
#include "compositor/ChromaKey.h"
#include "compositor/LayerEffects.h"
#include "compositor/MaskShapes.h"
#include "compositor/PerspectiveWarp.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <tuple>

namespace zelvo {

namespace {

std::atomic<bool> didLogCameraMask{false};

Image placedAtOrigin(const Image& image) {
    const Rect e = image.extent();
    return image.translated(-e.x(), -e.y());
}

std::string describe(const MaskShape& mask) { return std::string(mask.caseName()); }

}  // namespace

Homography skewHomography(double skewX, double skewY, Point origin, double pointScale) {
    const double a = skewX * std::numbers::pi / 6, b = skewY * std::numbers::pi / 6;
    // The canvas's 800-point viewing distance, in pixels of this frame.
    const double p = 0.00125 / pointScale;
    const double m00 = std::cos(a), m01 = -std::sin(b) * std::sin(a), m11 = std::cos(b);
    const double m20 = p * std::sin(a), m21 = p * std::sin(b) * std::cos(a);
    // Conjugated by the move to the box's top-left corner, which stays in place.
    const double ox = origin.x, oy = origin.y;
    const double w0 = 1 - m20 * ox - m21 * oy;
    return {m00 + ox * m20,
            m01 + ox * m21,
            -m00 * ox - m01 * oy + ox * w0,
            oy * m20,
            m11 + oy * m21,
            -m11 * oy + oy * w0,
            m20,
            m21,
            w0};
}

Size ExportLayerInfo::targetSize(Size render, Size layerSize) const {
    const double k = (1 - 2 * contentPadding) * (1 - 2 * layer.padding);
    return {k * render.width * layerSize.width, k * render.height * layerSize.height};
}

bool ExportLayerInfo::isHiddenAt(double t) const {
    for (const auto& [lower, upper] : hiddenRanges)
        if (lower <= t && t <= upper) return true;
    return false;
}

bool ExportLayerInfo::hasPictureAt(double t) const {
    if (!pictureSpans) return true;
    for (const auto& [start, end] : *pictureSpans)
        if (start <= t && t < end) return true;
    return false;
}

std::optional<Image> ExportLayerInfo::makeMask(const ExportLayerInfo& info) {
    const Size target = info.targetSize(info.renderSize, info.layer.size);
    return createMask(info.layer.mask, target,
                      {info.layer.cornerRadius, info.isScreen, info.isScreen ? info.contentCornerRadius : 0,
                       info.renderSize.height, info.cornerRadiusReferenceHeight});
}

// Masks, borders and shadows of the last few boxes a layer was drawn in, each placed where it was
// drawn and evaluated on the pixel grid: a layer that stays put gets them for free.
class LayerPartCache {
public:
    struct MaskKey {
        MaskShape shape;
        double tw, th, radius, H, refH, contentRadius;
        bool isScreen;
        Point origin;
        bool operator==(const MaskKey&) const = default;
    };
    struct BorderKey {
        MaskShape shape;
        double tw, th, radius;
        BorderSettings border;
        double time;  // only for rotating borders
        Point origin;
        bool operator==(const BorderKey&) const = default;
    };
    struct ShadowKey {
        ShadowSettings shadow;
        MaskKey shape;  // the shape the shadow takes (its origin is the box's)
        bool preparedShape;
        bool mirrored;
        Point origin;
        bool operator==(const ShadowKey&) const = default;
    };

    template <typename Key, typename Make>
    std::optional<Image> get(std::vector<std::pair<Key, std::optional<Image>>>& entries, const Key& key,
                             Make make) {
        auto& making = std::get<std::vector<Key>>(making_);
        {
            std::unique_lock guard(lock_);
            // The compositing threads start together: a part one of them is drawing is waited for,
            // not drawn again beside it.
            for (;;) {
                for (const auto& [k, v] : entries)
                    if (k == key) return v;
                if (std::find(making.begin(), making.end(), key) == making.end()) break;
                made_.wait(guard);
            }
            making.push_back(key);
        }
        const auto finished = [&] {  // under the lock
            making.erase(std::find(making.begin(), making.end(), key));
            made_.notify_all();
        };
        std::optional<Image> made;
        try {
            made = make();
        } catch (...) {
            std::lock_guard guard(lock_);
            finished();
            throw;
        }
        std::lock_guard guard(lock_);
        entries.insert(entries.begin(), {key, made});
        if (entries.size() > kEntries) entries.pop_back();
        finished();
        return made;
    }

    std::vector<std::pair<MaskKey, std::optional<Image>>> masks;
    std::vector<std::pair<BorderKey, std::optional<Image>>> borders;
    std::vector<std::pair<ShadowKey, std::optional<Image>>> shadows;

private:
    static constexpr std::size_t kEntries = 4;
    std::mutex lock_;
    std::condition_variable made_;
    std::tuple<std::vector<MaskKey>, std::vector<BorderKey>, std::vector<ShadowKey>> making_;
};

std::shared_ptr<LayerPartCache> makeLayerPartCache() { return std::make_shared<LayerPartCache>(); }

namespace {

// Evaluated once where it will be drawn, so that later frames only read its pixels.
std::optional<Image> placed(const std::optional<Image>& image, Point origin) {
    if (!image || image->isEmpty()) return image;
    return image->translated(origin.x, origin.y).rendered();
}

}  // namespace

Image LayerParts::flattened() const {
    Image out = mask.isEmpty() ? picture : picture.blendedWithMask(Image(), mask, MaskChannel::Alpha);
    if (!border.isEmpty()) out = border.composited(out);
    return shadow.isEmpty() ? out : out.composited(shadow);
}

void LayerParts::drawOnto(PixelBuffer& frame) const {
    shadow.drawOnto(frame, 0, 0);
    if (mask.isEmpty())
        picture.drawOnto(frame, 0, 0);
    else
        picture.drawMaskedOnto(frame, 0, 0, mask);
    border.drawOnto(frame, 0, 0);
}

Image ExportLayerInfo::render(const Image& source, Size renderSize, const ViewKeyframe::LayerState* ov,
                              double time) const {
    return renderParts(source, renderSize, ov, time).flattened();
}

namespace {

// How far below its box's size a picture may fall and still count as at that size.
constexpr double kBoxSlack = 1e-6;

// Where a layer's box goes on a frame, and whether its parts are made where they are drawn.
struct BoxPlacement {
    Size target;
    double ox = 0, oy = 0;
    bool rotated = false, skewed = false;
    double opacity = 1;
    // Without steps that act on the picture and its border together, the parts are made where they
    // are drawn and stay apart: the frame draws them in place, resampling the source only once.
    bool direct = false;
    Point origin;  // where the parts are made: the box's place when direct
};

std::optional<BoxPlacement> placeBox(const ExportLayerInfo& info, Size renderSize,
                                     const ViewKeyframe::LayerState* ov) {
    const VideoLayer& layer = info.layer;
    BoxPlacement box;
    box.target = info.targetSize(renderSize, ov ? ov->size : layer.size);
    if (!(box.target.width > 0) || !(box.target.height > 0)) return std::nullopt;
    const Point p = ov ? ov->position : layer.position;
    box.ox = renderSize.width * p.x - box.target.width / 2;
    box.oy = renderSize.height * p.y - box.target.height / 2;
    box.rotated = layer.rotation != 0 && std::isfinite(layer.rotation);
    box.skewed =
        (layer.skewX != 0 || layer.skewY != 0) && std::isfinite(layer.skewX) && std::isfinite(layer.skewY);
    // The keyframed state stands in place of the layer's own: the editor writes the state at its
    // playhead into the layer, so a product would count it twice.
    box.opacity = ov ? ov->opacity : layer.opacity;
    box.direct = !box.rotated && !box.skewed && layer.colorCorrection.isDefault() &&
                 !layer.beautyFilter.isEnabled && !(box.opacity < 1) && !layer.mirrorHorizontally;
    box.origin = box.direct ? Point{box.ox, box.oy} : Point{};
    return box;
}

struct MadeParts {
    std::optional<Image> mask, border, shadow;
};

// The layer's mask, border and shadow for its box, from the cache when they were made before.
MadeParts madeParts(const ExportLayerInfo& info, const BoxPlacement& box, double H,
                    const ViewKeyframe::LayerState* ov, double time) {
    const VideoLayer& layer = info.layer;
    const double tw = box.target.width, th = box.target.height;
    const Point origin = box.origin;
    LayerPartCache& cache = *info.partCache;
    const MaskShape& maskShape = ov ? ov->mask : layer.mask;
    const double radius = ov ? ov->cornerRadius : layer.cornerRadius;
    const LayerPartCache::MaskKey maskKey{
        maskShape,     tw,     th, radius, H, info.cornerRadiusReferenceHeight, info.contentCornerRadius,
        info.isScreen, Point{}};
    MadeParts parts;
    // The mask in the box at the origin (the shadow's shape), and where the picture is.
    const std::optional<Image> boxMask = cache.get(cache.masks, maskKey, [&]() -> std::optional<Image> {
        auto m = createMask(
            maskShape, box.target,
            {radius, info.isScreen, info.contentCornerRadius, H, info.cornerRadiusReferenceHeight});
        if (!m) return m;
        return m->cropped({0, 0, tw, th}).rendered();
    });
    parts.mask = boxMask;
    if (boxMask && origin != Point{}) {
        LayerPartCache::MaskKey placedKey = maskKey;
        placedKey.origin = origin;
        parts.mask = cache.get(cache.masks, placedKey, [&] { return placed(boxMask, origin); });
    }

    // The border runs along the edge the picture is cut to at this time.
    if (layer.border.isEnabled) {
        const MaskShape borderShape = parts.mask ? maskShape : MaskShape{};
        const bool turns = layer.border.style == BorderSettings::BorderStyle::animatedGradient;
        const LayerPartCache::BorderKey key{borderShape,      tw,    th, radius, layer.border,
                                            turns ? time : 0, origin};
        parts.border = cache.get(cache.borders, key, [&] {
            return placed(renderBorder(borderShape, box.target, layer.border.width, layer.border, radius, time),
                          origin);
        });
    }

    if (layer.shadow.isEnabled) {
        // The shadow keeps the shape the viewer sees, mirrored with the layer.
        // Without a mask of its own on this frame the shadow takes the one made for the layer's own
        // box, unless a keyframed state holds: that box is not the one drawn, and the state's mask
        // (none) is the shape.
        const bool preparedShape = !parts.mask.has_value() && !ov;
        const LayerPartCache::ShadowKey key{layer.shadow, maskKey, preparedShape, layer.mirrorHorizontally, origin};
        parts.shadow = cache.get(cache.shadows, key, [&]() -> std::optional<Image> {
            std::optional<Image> shape = boxMask ? boxMask : (preparedShape ? info.maskImage : std::nullopt);
            if (shape && layer.mirrorHorizontally) shape = mirroredHorizontally(*shape);
            const Image made = layer.shadow.style == ShadowSettings::ShadowStyle::gradient
                                   ? renderGradientShadow(layer.shadow, shape, tw, th)
                                   : renderSolidShadow(layer.shadow, shape, tw, th);
            return placed(made, origin);
        });
    }
    return parts;
}

}  // namespace

std::optional<DrawnPictureSize> ExportLayerInfo::drawnPictureSize(Size renderSize,
                                                                  const ViewKeyframe::LayerState* ov) const {
    if (!isVisibleUnder(ov)) return std::nullopt;
    if (!preferredTransform.isIdentity() || layer.cropReferenceSize) return std::nullopt;
    const std::optional<BoxPlacement> box = placeBox(*this, renderSize, ov);
    if (!box || !box->direct) return std::nullopt;
    // The whole pixels that hold the box, as renderParts takes a picture at its box's size.
    const double w = std::ceil(box->target.width - kBoxSlack), h = std::ceil(box->target.height - kBoxSlack);
    if (!(w >= 1 && h >= 1 && w <= 1 << 15 && h <= 1 << 15)) return std::nullopt;
    return DrawnPictureSize{int(w), int(h)};
}

void ExportLayerInfo::prepareParts(Size renderSize, const ViewKeyframe::LayerState* ov, double time) const {
    if (!isVisibleUnder(ov)) return;
    if (const auto box = placeBox(*this, renderSize, ov))
        (void)madeParts(*this, *box, renderSize.height, ov, time);
}

LayerParts ExportLayerInfo::renderParts(const Image& source, Size renderSize,
                                        const ViewKeyframe::LayerState* ov, double time,
                                        std::optional<double> effectTime) const {
    if (!isVisibleUnder(ov)) return {};
    const double H = renderSize.height;

    Image img = placedAtOrigin(source.transformed(preferredTransform));
    const double w = img.extent().width(), h = img.extent().height();
    if (!(w > 0) || !(h > 0)) return {};

    const std::optional<BoxPlacement> placement = placeBox(*this, renderSize, ov);
    if (!placement) return {};
    const BoxPlacement& box = *placement;
    const double tw = box.target.width, th = box.target.height;

    // A picture decoded at its box's size (as the editor's preview players decode it) is laid on the
    // pixel grid as it is: resampling it by less than a pixel would only soften it, at the cost of a
    // pass over all of it on every frame. It is centred on the box, which the mask then trims.
    const bool atBoxSize = box.direct && !layer.cropReferenceSize && w >= tw - kBoxSlack && w < tw + 1.5 &&
                           h >= th - kBoxSlack && h < th + 1.5;
    if (atBoxSize) {
        const double x0 = std::floor(box.ox), y0 = std::floor(box.oy);
        img = img.translated(std::round(box.ox + (tw - w) / 2), std::round(box.oy + (th - h) / 2))
                  .cropped({x0, y0, std::ceil(box.ox + tw) - x0, std::ceil(box.oy + th) - y0});
    } else if (!layer.cropReferenceSize) {
        // Fit: cover the box (or the crop reference box) and cut the excess evenly.
        const double s = std::max(tw / w, th / h);
        img = placedAtOrigin(img.transformed(AffineTransform::scale(s, s)));
        const double ws = img.extent().width(), hs = img.extent().height();
        img = img.cropped({(ws - tw) / 2, (hs - th) / 2, tw, th});
    } else {
        const Size ref = targetSize(renderSize, *layer.cropReferenceSize);
        const double s = std::max(ref.width / w, ref.height / h);
        img = placedAtOrigin(img.transformed(AffineTransform::scale(s, s)));
        const double ws = img.extent().width(), hs = img.extent().height();
        img =
            placedAtOrigin(img.cropped({(ws - ref.width) / 2, (hs - ref.height) / 2, ref.width, ref.height}));
        const double w2 = img.extent().width(), h2 = img.extent().height();
        const double x = layer.anchorPoint.x * (w2 - tw), y = layer.anchorPoint.y * (h2 - th);
        img = img.cropped({std::max(x, 0.0), std::max(y, 0.0), std::min(w2, tw), std::min(h2, th)});
    }
    if (!atBoxSize) {
        img = placedAtOrigin(img);
        if (box.direct) img = img.translated(box.ox, box.oy);
    }

    // The green screen keys the camera's own colours, before anything changes them. Only a camera
    // offers the key, so only a camera is keyed: a screen that arrives keyed from elsewhere is not.
    if (layer.chromaKey.isEnabled && !isScreen) img = applyChromaKey(layer.chromaKey, img);
    // The editor's effects work on the picture before the mask cuts it.
    if (!layer.effects.empty()) {
        const double ref = cornerRadiusReferenceHeight > 0 ? cornerRadiusReferenceHeight : 1080;
        img = applyLayerEffects(layer.effects, img, H / ref, effectTime.value_or(time));
    }

    // A turning border turns with the effects.
    const MadeParts made = madeParts(*this, box, H, ov, effectTime.value_or(time));
    const std::optional<Image>& mask = made.mask;
    if (!isScreen && !didLogCameraMask.exchange(true)) {
        char line[256];
        std::snprintf(line, sizeof line, "%.3f ov.cr=%.3f", layer.cornerRadius, ov ? ov->cornerRadius : -1.0);
        char sizeText[64];
        std::snprintf(sizeText, sizeof sizeText, "%.0fx%.0f", tw, th);
        log(logText("[ExportLayerInfo] camera mask: layer.mask=", describe(layer.mask), " layer.cr=", line,
                    " ov.mask=", ov ? describe(ov->mask) : std::string("nil"),
                    " effectiveMask=", mask ? "YES" : "nil", " targetSize=", sizeText));
    }

    LayerParts parts;
    if (made.shadow) parts.shadow = *made.shadow;
    if (box.direct) {
        parts.stored = true;
        parts.picture = img;
        if (mask) parts.mask = *mask;
        if (made.border) parts.border = *made.border;
        return parts;
    }
    if (mask) img = img.blendedWithMask(Image(), *mask, MaskChannel::Alpha);
    if (made.border) img = made.border->composited(img);
    if (!layer.colorCorrection.isDefault()) img = applyColorCorrection(layer.colorCorrection, img);
    if (layer.beautyFilter.isEnabled)
        img = BeautyFilterProcessor::shared().process(img, layer.beautyFilter, layer.id);
    if (box.opacity < 1) img = img.withOpacity(std::max(box.opacity, 0.0));
    if (layer.mirrorHorizontally) img = mirroredHorizontally(img);
    parts.picture = img;

    // Turned about the anchor point, then tilted in perspective, with its shadow and border, as the
    // canvas shows it.
    AffineTransform place = AffineTransform::translation(box.ox, box.oy);
    if (box.rotated) {
        const double ax = layer.anchorPoint.x * tw, ay = layer.anchorPoint.y * th;
        place = AffineTransform::translation(-ax, -ay)
                    .concatenated(AffineTransform::rotation(layer.rotation * std::numbers::pi / 180))
                    .concatenated(AffineTransform::translation(ax + box.ox, ay + box.oy));
    }
    const auto finish = [&](const Image& part) {
        if (part.isEmpty()) return part;
        Image out = part.transformed(place);
        if (box.skewed) {
            const double ref = cornerRadiusReferenceHeight > 0 ? cornerRadiusReferenceHeight : 1080;
            out = perspectiveWarped(out, skewHomography(layer.skewX, layer.skewY, {box.ox, box.oy}, H / ref));
        }
        return out;
    };
    parts.picture = finish(parts.picture);
    parts.shadow = finish(parts.shadow);
    return parts;
}

}  // namespace zelvo
