#pragma once
// A small turning arc for work whose end is not known: audio being processed, a waveform being
// read. It turns only while shown. Main thread.

#include <QtWidgets/QWidget>

class QTimer;

namespace zelvo {

class ProgressSpinner final : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(int diameter, QWidget* parent = nullptr);
    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    int angle_ = 0;
    QTimer* timer_;
};

}  // namespace zelvo
