#pragma once
// One permission step: a symbol, a title and a subtitle, and a switch that asks for the permission
// while it is off and cannot be turned off once granted. Thread: main thread.

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

namespace zelvo {

class PermissionToggle final : public QWidget {
    Q_OBJECT
public:
    explicit PermissionToggle(std::function<void()> onRequest, QWidget* parent = nullptr);

    void setGranted(bool granted);
    bool isGranted() const { return granted_; }
    // The knob's offset from the centre, -9 (off) to +9 (on), while it moves.
    double knobOffset() const { return knob_; }
    QSize sizeHint() const override { return {44, 26}; }
    // A press: asks for the permission unless it is granted.
    void press();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onRequest_;
    bool granted_ = false;
    double knob_ = -9;
    QVariantAnimation* motion_ = nullptr;
};

class PermissionRow final : public QWidget {
    Q_OBJECT
public:
    PermissionRow(const QString& icon, const QString& title, const QString& subtitle,
                  std::function<void()> onRequest, QWidget* parent = nullptr);

    void setGranted(bool granted);
    bool isGranted() const;
    PermissionToggle* toggle() const { return toggle_; }
    QString title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshIcon();

    QString icon_;
    QString title_;
    QLabel* iconLabel_ = nullptr;
    PermissionToggle* toggle_ = nullptr;
};

}  // namespace zelvo
