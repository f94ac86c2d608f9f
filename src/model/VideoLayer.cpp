#include "model/VideoLayer.h"

#include <algorithm>

namespace zelvo {
namespace {

constexpr EnumCase<LayerResizeMode> kResizeModes[] = {{LayerResizeMode::resize, "Resize"},
                                                      {LayerResizeMode::crop, "Crop"}};

constexpr auto kLayerKeys = [](auto& io, auto& l) {
    io("id", l.id);
    io("name", l.name);
    io("source", l.source);
    io("isVisible", l.isVisible);
    io("isMuted", l.isMuted);
    io("resizeMode", l.resizeMode);
    io("cropReferenceSize", l.cropReferenceSize);
    io("trimStart", l.trimStart);
    io("trimEnd", l.trimEnd);
    kLookKeys(io, l);
};

Size paddedSize(Size fraction, double padding, Size canvas) {
    const double keep = 1 - 2 * padding;
    return {fraction.width * canvas.width * keep, fraction.height * canvas.height * keep};
}

}  // namespace

const EnumTable<LayerResizeMode>& enumTable(LayerResizeMode) {
    static constexpr EnumTable<LayerResizeMode> table{"LayerResizeMode", kResizeModes};
    return table;
}

void VideoLayer::setResizeMode(LayerResizeMode mode) {
    resizeMode = mode;
    if (mode == LayerResizeMode::crop) {
        cropReferenceSize = size;
    } else {
        cropReferenceSize.reset();
    }
}

Rect VideoLayer::frame(Size canvas) const {
    const Size s = paddedSize(size, padding, canvas);
    return {position.x * canvas.width - s.width / 2, position.y * canvas.height - s.height / 2, s.width,
            s.height};
}

double VideoLayer::frameCornerRadius(Size canvas) const {
    const Rect f = frame(canvas);
    return cornerRadius * std::min(f.width(), f.height()) * 0.5;
}

Rect VideoLayer::sourceRect(Size sourceSize, Size canvas) const {
    const Size window = paddedSize(size, padding, canvas);
    const Size reference = cropReferenceSize ? paddedSize(*cropReferenceSize, padding, canvas) : window;
    if (!(sourceSize.width > 0) || !(sourceSize.height > 0) || !(reference.width > 0) ||
        !(reference.height > 0))
        return {0, 0, sourceSize.width, sourceSize.height};
    const double scale = std::max(reference.width / sourceSize.width, reference.height / sourceSize.height);
    const double cutX = (sourceSize.width * scale - reference.width) / 2;
    const double cutY = (sourceSize.height * scale - reference.height) / 2;
    const double w = std::min(window.width, reference.width);
    const double h = std::min(window.height, reference.height);
    const double left = std::max(0.0, anchorPoint.x * (reference.width - w));
    const double top = std::max(0.0, anchorPoint.y * (reference.height - h));
    return {(cutX + left) / scale, (cutY + top) / scale, w / scale, h / scale};
}

void encode(Json& out, const VideoLayer& l) { encodeRecord(out, l, kLayerKeys); }
void decode(const Json& in, VideoLayer& l) { decodeRecord(in, l, DecoderKind::strict, kLayerKeys); }

}  // namespace zelvo
