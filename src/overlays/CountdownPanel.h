#pragma once
// The countdown before a recording: a transparent panel over the main screen, letting every click
// through, with a very large number above "Recording starts in…". The first number grows in from
// 1.5 times its size and full transparency over 0.35 s; each later one starts again at 1.5 times and
// 30 % opacity and settles over 0.3 s. The application state ticks it. Thread: main thread.

#include "state/RecordingOverlays.h"

#include <QtCore/QObject>

#include <chrono>
#include <memory>

class QVariantAnimation;
class QWidget;

namespace zelvo::overlays {

class CountdownView;

class CountdownPanel final : public QObject, public CountdownOverlay {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Recording starts in\u2026";
    struct Entrance {
        double scale, opacity;
        std::chrono::milliseconds duration;
    };
    static constexpr Entrance kFirstShow{1.5, 0.0, std::chrono::milliseconds(350)};
    static constexpr Entrance kChange{1.5, 0.3, std::chrono::milliseconds(300)};

    explicit CountdownPanel(QObject* parent = nullptr);
    ~CountdownPanel() override;

    // Builds the panel when there is none; a new number plays the change animation.
    void show(int seconds) override;
    void hide() override;

    QWidget* panel() const;
    int seconds() const;
    // The number's scale and opacity now.
    double scale() const;
    double opacity() const;
    // The entrance the last number made.
    const Entrance& lastEntrance() const { return *entrance_; }
    QVariantAnimation* animation() const;

private:
    void play(const Entrance& entrance);

    std::unique_ptr<CountdownView> view_;
    const Entrance* entrance_ = &kFirstShow;
};

}  // namespace zelvo::overlays
