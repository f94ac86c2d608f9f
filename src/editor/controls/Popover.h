#pragma once
// A popover: a dark rounded panel that opens at its control (below it, above it when there is no
// room below, always whole on the control's screen) and closes, as every popup does, on a click
// outside it or Escape. It holds one content widget and tells when it has closed. Main thread.

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

namespace zelvo::controls {

// Where a popover of `size` goes for a control at `anchor` (both in screen coordinates) on a
// screen whose usable area is `area`: centred under the control `gap` below it; above it when it
// does not fit below but fits above, else on the side with more room; then moved into the area.
QPoint popoverOrigin(const QRect& anchor, const QSize& size, const QRect& area, int gap);

class Popover final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 4;
    static constexpr double kCornerRadius = 10;

    // Owned by the control it opens at.
    explicit Popover(QWidget* anchor);
    // Takes over `content`, which fills the panel (its own margins are the padding).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // Sizes the panel to its content and opens it at the control.
    void showAnchored();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> anchor_;
    QWidget* content_ = nullptr;
};

}  // namespace zelvo::controls
