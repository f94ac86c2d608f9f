#pragma once
// The export control of the editor's top bar: the export button (white, filling with the accent
// colour from the leading edge on hover and then gaining a rotating warm border) and, while a
// background export runs, the progress bar (a status word that changes every 2 s, a 120 x 6 bar,
// the percentage and a cancel button). Both keep only their look; the actions are the bar's.
// Main thread.

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <array>
#include <chrono>
#include <memory>

class QVariantAnimation;

namespace zelvo {

class TimerHandle;
class TimerSource;

class ExportButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFillDuration{350};
    static constexpr std::chrono::milliseconds kEmptyDuration{150};
    static constexpr std::chrono::milliseconds kRotation{2000};

    ExportButton(TimerSource& timers, QWidget* parent = nullptr);
    ~ExportButton() override;
    QSize sizeHint() const override;

    double fillProgress() const { return fill_; }
    bool showsStroke() const { return showStroke_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TimerSource& timers_;
    bool hovered_ = false;
    double fill_ = 0;
    bool showStroke_ = false;
    double rotation_ = 0;
    QVariantAnimation* fillAnimation_;
    QVariantAnimation* rotationAnimation_;
    std::unique_ptr<TimerHandle> strokeDelay_;
};

class ExportProgressBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLabelInterval{2000};
    static constexpr std::chrono::milliseconds kFade{300};
    static constexpr std::array<const char*, 4> kLabels{"Rendering", "Processing", "Encoding", "Exporting"};
    static constexpr double kBarWidth = 120;

    ExportProgressBar(TimerSource& timers, QWidget* parent = nullptr);
    ~ExportProgressBar() override;
    QSize sizeHint() const override;

    void setProgress(double progress);
    double progress() const { return progress_; }
    // The fill's width: the bar's width times the progress, never below 0 nor past the bar.
    static double fillWidth(double progress);
    QString statusWord() const;
    QString percentage() const;
    QAbstractButton* cancelButton() const { return cancel_; }
    bool isCycling() const { return labelTimer_ != nullptr; }
    // Starts the status word's cycling again from now.
    void startLabelCycling();

signals:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();

    TimerSource& timers_;
    double progress_ = 0;
    int labelIndex_ = 0;
    double labelOpacity_ = 1;
    std::unique_ptr<TimerHandle> labelTimer_;
    std::unique_ptr<TimerHandle> fadeStep_;
    QVariantAnimation* fade_;
    QAbstractButton* cancel_;
};

}  // namespace zelvo
