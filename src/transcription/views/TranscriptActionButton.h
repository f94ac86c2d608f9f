#pragma once
// A command button of the transcript panel's header: a symbol (a spinner while its work runs) and
// a one-line caption, in the accent look while its mode is on. Thread: main thread.

#include <QAbstractButton>
#include <QColor>

class QTimer;

namespace zelvo {

struct ActionButtonColors {
    QColor foreground;  // the symbol and the caption
    QColor background;
};
// Active wins over hovered, hovered over the plain look.
ActionButtonColors actionButtonColors(bool isActive, bool isHovered);

class TranscriptActionButton final : public QAbstractButton {
    Q_OBJECT
public:
    TranscriptActionButton(QString icon, QString label, QWidget* parent = nullptr);

    void setIcon(QString icon);
    void setLoading(bool loading);
    void setActive(bool active);
    bool isLoading() const { return loading_; }
    bool isActive() const { return active_; }
    bool isHovered() const { return hovered_; }
    QString label() const { return text(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString icon_;
    bool loading_ = false;
    bool active_ = false;
    bool hovered_ = false;
    int spinnerAngle_ = 0;
    QTimer* spinner_;
};

}  // namespace zelvo
