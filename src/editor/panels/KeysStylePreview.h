#pragma once
// The keyboard panel's sample of the overlay's look: three fixed keys in the chosen style with the
// chosen text and key colours. Floating keys are rounded badges of the key colour with a faint
// outline; pill keys share one capsule of the theme's colour, which the key colour never changes;
// minimal keys are the bare text. It ignores the overlay's size, opacity, position and duration and
// shows no recorded keys; it is drawn neither on the canvas nor in the export. Main thread.

#include "model/KeyboardOverlaySettings.h"

#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <string>
#include <vector>

namespace zelvo {

class KeysStylePreview final : public QWidget {
    Q_OBJECT
public:
    // Space around the row: above and below, left and right.
    static constexpr int kPaddingY = 6;
    static constexpr int kPaddingX = 10;
    static constexpr int kKeySpacing = 4;
    // Around a key's text, left and right and above and below; none for minimal keys.
    static constexpr int kKeyPaddingX = 8;
    static constexpr int kKeyPaddingY = 5;
    static constexpr double kKeyRadius = 6;

    explicit KeysStylePreview(QWidget* parent = nullptr);

    // Only the style and the two colours are taken.
    void setLook(KeyboardOverlaySettings::OverlayStyle style, const CodableColor& textColor,
                 const CodableColor& backgroundColor);
    const KeyboardOverlaySettings& look() const { return look_; }

    // The sample keys as older recordings stored them ("⌘", "⇧", "S"), shown by the names a Linux
    // keyboard gives them.
    static std::vector<std::string> sampleKeys();
    // The keys' text: 14 px, semibold, monospaced.
    static QFont keyFont();
    // The row (inside the padding) and each key's badge, in the widget.
    QRectF rowRect() const;
    std::vector<QRectF> keyRects() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF rowSize() const;

    KeyboardOverlaySettings look_;
};

}  // namespace zelvo
