#pragma once
// The editor's switch: a 36 x 20 capsule, accent when on and the elevated surface when off, with a
// white knob that slides over 0.15 s. Only the capsule takes clicks. `PanelToggleRow` is a label
// with such a switch at its trailing edge. Main thread.

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QLabel;
class QVariantAnimation;

namespace zelvo::controls {

class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize kSize{36, 20};
    static constexpr int kAnimationMs = 150;

    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return kSize; }
    // 0 at the leading edge, 1 at the trailing one; follows the value with the animation.
    double knobPosition() const { return knob_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void checkStateSet() override;

private:
    double knob_ = 0;
    QVariantAnimation* animation_;
};

class PanelToggleRow final : public QWidget {
    Q_OBJECT
public:
    PanelToggleRow(const QString& label, bool on, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return toggle_; }
    QLabel* label() const { return label_; }

signals:
    void toggled(bool on);

private:
    QLabel* label_;
    ToggleSwitch* toggle_;
};

}  // namespace zelvo::controls
