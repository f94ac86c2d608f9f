#pragma once
// The keyboard panel's sample of the overlay's look: three fixed keys drawn by the overlay's own
// key-row drawing in the chosen style and colours, at a fixed text size. It ignores the overlay's
// size, opacity, position and duration and shows no recorded keys. Main thread.

#include "compositor/KeyboardOverlayRenderer.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <vector>

namespace zelvo {

class KeysStylePreview final : public QWidget {
    Q_OBJECT
public:
    // Text height of the sample keys, px.
    static constexpr double kTextSize = 14;
    // Space around the row: above and below, left and right.
    static constexpr int kPaddingY = 6;
    static constexpr int kPaddingX = 10;

    explicit KeysStylePreview(QWidget* parent = nullptr);

    // Only the style and the two colours are taken.
    void setLook(KeyboardOverlaySettings::OverlayStyle style, const CodableColor& textColor,
                 const CodableColor& backgroundColor);
    const KeyboardOverlaySettings& look() const { return look_; }

    // The sample keys as older recordings stored them ("⌘", "⇧", "S"), shown by the names a Linux
    // keyboard gives them.
    static std::vector<KeyToken> sampleKeys();
    // The row the overlay draws for the sample keys in `look`, at `scale` device pixels per px.
    static Image sampleRow(const KeyboardOverlaySettings& look, double scale);
    // Where the row stands in the widget.
    QRectF rowRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& picture() const;

    KeyboardOverlaySettings look_;
    mutable QImage picture_;
    mutable double pictureScale_ = 0;
};

}  // namespace zelvo
