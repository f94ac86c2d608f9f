#include "compositor/BeautyFilterProcessor.h"

#include "platform/image/Drawing.h"
#include "platform/image/ImageSurface.h"

#include <QPainter>

namespace zelvo {

namespace {

constexpr BeautyPresetValues kPresets[] = {
    {7.5, 0.05, 0, 0.6000000000000001, 0, 0, 0},              // natural
    {10.5, 0.1, 0, 0.30000000000000004, 40, -0.02, 0.08},     // soft
    {9.0, 0.12, 0.08, 0.44999999999999996, 200, 0.08, 0.12},  // warmGlow
    {12.0, 0.15, 0.1, 1.2000000000000002, 0, 0, 0.05},        // studio
    {8.25, 0.08, 0, 0.6000000000000001, -200, -0.08, 0.03},   // coolPro
};

QRectF grown(const Rect& r, double dx, double dy) {
    return {r.x() - dx, r.y() - dy, r.width() + 2 * dx, r.height() + 2 * dy};
}

// White skin, black eyes, brows, lips and nostrils; the features the cascades do not find are placed
// by the usual proportions of a frontal face.
Image skinMask(const DetectedFace& face, int w, int h, double s) {
    ImageSurface surface(w, h);
    {
        QPainter p(&surface.qimage());
        surface.preparePainter(p);
        p.fillRect(QRectF(0, 0, w, h), Qt::black);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const Rect& b = face.bounds;
        p.drawEllipse(grown(b, 10, 10));
        p.drawEllipse(QRectF(b.x() + 0.15 * b.width(), b.y(), 0.7 * b.width(), 0.4 * b.height()));
        p.setBrush(Qt::black);
        std::vector<Rect> eyes = face.eyes;
        if (eyes.size() < 2) {
            eyes = {{b.x() + 0.2 * b.width(), b.y() + 0.33 * b.height(), 0.2 * b.width(), 0.12 * b.height()},
                    {b.x() + 0.6 * b.width(), b.y() + 0.33 * b.height(), 0.2 * b.width(), 0.12 * b.height()}};
        }
        const double k = 8, v = 0.7;
        for (const auto& e : eyes) {
            const Rect eye{e.x() + 0.15 * e.width(), e.y() + 0.3 * e.height(), 0.7 * e.width(),
                           0.4 * e.height()};
            p.drawEllipse(grown(eye, k * s, v * k * s));
            const Rect brow{e.x(), e.y() - 0.1 * e.height(), e.width(), 0.15 * e.height()};
            p.drawEllipse(grown(brow, 5 * s, 5 * s));
        }
        const Rect lips{b.x() + 0.32 * b.width(), b.y() + 0.74 * b.height(), 0.36 * b.width(),
                        0.12 * b.height()};
        p.drawEllipse(grown(lips, 6 * s, 6 * s));
        const Rect nose{b.x() + 0.42 * b.width(), b.y() + 0.6 * b.height(), 0.16 * b.width(),
                        0.07 * b.height()};
        p.drawEllipse(grown(nose, 3, 3));
    }
    return surface.finish().gaussianBlurred(8 * s).cropped({0, 0, double(w), double(h)});
}

Image faceMask(const DetectedFace& face, int w, int h, double s) {
    ImageSurface surface(w, h);
    {
        QPainter p(&surface.qimage());
        surface.preparePainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(grown(face.bounds, 0, 0));
    }
    return surface.finish().gaussianBlurred(10 * s).cropped({0, 0, double(w), double(h)});
}

Image graded(const Image& image, double temperatureShift, double saturationShift) {
    const double t = temperatureShift / 1000;
    ColorMatrix m = ColorMatrix::colorControls(0, 1, 1 + saturationShift);
    ColorMatrix warm;
    warm.red = {1 + 0.1 * t, 0, 0, 0};
    warm.blue = {0, 0, 1 - 0.1 * t, 0};
    return image.colorMatrixApplied(m.then(warm));
}

}  // namespace

const BeautyPresetValues& beautyPresetValues(BeautyPreset preset) {
    return kPresets[static_cast<int>(preset)];
}

BeautyFilterProcessor::BeautyFilterProcessor(std::shared_ptr<FaceDetector> detector)
    : detector_(std::move(detector)) {}

BeautyFilterProcessor& BeautyFilterProcessor::shared() {
    static BeautyFilterProcessor processor(FaceDetector::createCascade());
    return processor;
}

std::optional<DetectedFace> BeautyFilterProcessor::faceFor(const Image& image, const Uuid& layer) {
    {
        std::lock_guard lock(lock_);
        auto& c = cache_[layer];
        const bool detect = c.framesSinceDetection++ % kDetectEvery == 0;
        // A face not seen again for a while would be smoothed at the wrong place.
        if (++c.framesSinceFound > kForgetAfter) c.face.reset();
        if (!detect) return c.face;
    }
    const PixelRect area = image.pixelBounds();
    std::optional<DetectedFace> found;
    if (!area.isEmpty() && detector_) {
        if (auto pixels = image.render(area)) found = detector_->detect(*pixels);
    }
    std::lock_guard lock(lock_);
    auto& c = cache_[layer];
    if (found) {
        c.face = found;
        c.framesSinceFound = 0;
    }
    return c.face;
}

Image BeautyFilterProcessor::process(const Image& input, const BeautyFilterSettings& settings,
                                     const Uuid& layer) {
    if (!settings.isEnabled) return input;
    const auto& v = beautyPresetValues(settings.preset);
    const PixelRect area = input.pixelBounds();
    if (area.isEmpty()) return input;
    // The detection and the masks work at the image's origin.
    const Image image = input.translated(-area.x, -area.y);
    const auto face = faceFor(image, layer);
    if (!face) return input;
    const int w = area.width, h = area.height;
    const Rect extent{0, 0, double(w), double(h)};
    const double s = std::max(face->bounds.width() / 200, 0.05);

    const Image skin = skinMask(*face, w, h, s);
    const Image smooth = image.gaussianBlurred(v.skinBlur * s).cropped(extent).blendedWithMask(image, skin);
    Image lit = smooth.exposureAdjusted(v.faceExposure).blendedWithMask(smooth, faceMask(*face, w, h, s));
    const bool eyes = settings.preset == BeautyPreset::warmGlow || settings.preset == BeautyPreset::studio;
    if (eyes && face->eyes.size() == 2) {
        ImageSurface eyeSurface(w, h);
        {
            QPainter p(&eyeSurface.qimage());
            eyeSurface.preparePainter(p);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            for (const auto& e : face->eyes) p.drawEllipse(grown(e, -0.1 * e.width(), -0.25 * e.height()));
        }
        const Image eyeMask = eyeSurface.finish().gaussianBlurred(2 * s);
        lit = lit.colorControlsApplied(v.eyeBrightening, 1, 1).blendedWithMask(lit, eyeMask);
    }
    Image sharp = lit.luminanceSharpened(v.sharpness).blendedWithMask(lit, skin.colorInverted());
    const bool grade = settings.preset == BeautyPreset::soft || settings.preset == BeautyPreset::warmGlow ||
                       settings.preset == BeautyPreset::coolPro;
    if (grade) sharp = graded(sharp, v.temperatureShift, v.saturationShift);
    if (settings.preset != BeautyPreset::natural && v.glowStrength > 0) {
        const Image glow = sharp.gaussianBlurred(30 * s).cropped(extent).colorControlsApplied(0.15, 1, 1);
        const Image screened = glow.screenBlended(sharp);
        sharp = screened.blendedWithMask(sharp, Image::solid(Color::grey(v.glowStrength), extent));
    }
    return sharp.cropped(extent).translated(area.x, area.y);
}

}  // namespace zelvo
