#pragma once
// The life of a chooser overlay's panels, which the window picker and the region selector share:
// one panel a screen, primary first, shown together with the first one taking the keyboard; Escape
// anywhere in the program while they are up; hidden and let go together. ActiveOverlay keeps the
// one open chooser of each kind and hands its answer over once its panels are gone.
// Thread: main thread.

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <vector>

class QScreen;
class QWidget;

namespace zelvo::overlays {

class ScreenPanels final : public QObject {
public:
    using MakePanel = std::function<std::unique_ptr<QWidget>(QScreen& screen, int index)>;

    explicit ScreenPanels(std::function<void()> onEscape);
    ~ScreenPanels() override;

    bool isOpen() const { return !panels_.empty(); }
    void open(const MakePanel& make);
    void close();

    template <typename Panel = QWidget>
    std::vector<Panel*> all() const {
        std::vector<Panel*> out;
        for (const auto& panel : panels_) out.push_back(static_cast<Panel*>(panel.get()));
        return out;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onEscape_;
    std::vector<std::unique_ptr<QWidget>> panels_;
    bool filtering_ = false;
};

template <typename Overlay>
class ActiveOverlay {
public:
    static Overlay* get() { return slot().get(); }
    // `overlay` becomes the open one, owned here; an earlier one closes without an answer.
    static void take(Overlay* overlay) {
        if (slot().get() == overlay) return;
        slot().reset();
        slot().reset(overlay);
    }
    // After the event that chose (still being handled by a panel): the answer, then the overlay goes.
    static void answerLater(Overlay* overlay, std::function<void()> answer) {
        QTimer::singleShot(0, [answer = std::move(answer), overlay] {
            answer();
            if (slot().get() == overlay) slot().reset();
        });
    }

private:
    static std::unique_ptr<Overlay>& slot() {
        static std::unique_ptr<Overlay> open;
        return open;
    }
};

}  // namespace zelvo::overlays
