#include "editor/panels/KeysStylePreview.h"

#include "model/KeyNames.h"

#include <QtGui/QPainter>

#include <array>
#include <cmath>
#include <string_view>

namespace zelvo {
namespace {

constexpr std::array<std::string_view, 3> kStoredSampleKeys{"⌘", "⇧", "S"};
// The overlay sizes its text for a frame of this height.
constexpr double kReferenceHeight = 1080;

}  // namespace

KeysStylePreview::KeysStylePreview(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    look_.isEnabled = true;
    look_.fontSize = kTextSize;
    look_.opacity = 1;
}

void KeysStylePreview::setLook(KeyboardOverlaySettings::OverlayStyle style, const CodableColor& textColor,
                               const CodableColor& backgroundColor) {
    if (look_.style == style && look_.textColor == textColor && look_.backgroundColor == backgroundColor) return;
    look_.style = style;
    look_.textColor = textColor;
    look_.backgroundColor = backgroundColor;
    pictureScale_ = 0;
    updateGeometry();
    update();
}

std::vector<KeyToken> KeysStylePreview::sampleKeys() {
    std::vector<KeyToken> keys;
    for (std::string_view stored : kStoredSampleKeys) keys.push_back({keyDisplayName(stored), 0, false});
    return keys;
}

Image KeysStylePreview::sampleRow(const KeyboardOverlaySettings& look, double scale) {
    const std::vector<KeyToken> keys = sampleKeys();
    return renderKeyRow(keys, look, kReferenceHeight * scale);
}

const QImage& KeysStylePreview::picture() const {
    const double scale = devicePixelRatioF();
    if (pictureScale_ != scale) {
        picture_ = sampleRow(look_, scale).toQImage();
        picture_.setDevicePixelRatio(scale);
        pictureScale_ = scale;
    }
    return picture_;
}

// Centred, on whole device pixels, so the sample shows the overlay's pixels unresampled.
QRectF KeysStylePreview::rowRect() const {
    const QSizeF size = picture().deviceIndependentSize();
    const double scale = devicePixelRatioF();
    const auto snap = [scale](double v) { return std::round(v * scale) / scale; };
    return {snap((width() - size.width()) / 2), snap((height() - size.height()) / 2), size.width(), size.height()};
}

QSize KeysStylePreview::sizeHint() const {
    const QSizeF size = picture().deviceIndependentSize();
    return {static_cast<int>(std::ceil(size.width())) + 2 * kPaddingX,
            static_cast<int>(std::ceil(size.height())) + 2 * kPaddingY};
}

void KeysStylePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& row = picture();
    if (row.isNull()) return;
    painter.drawImage(rowRect().topLeft(), row);
}

}  // namespace zelvo
