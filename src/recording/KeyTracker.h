#pragma once
// Records every key press of a recording with its display text ("Ctrl+Shift+S", "Space", "Enter") on
// the recorded media's timeline. Presses anywhere on the desktop come through the global input tap;
// without one (a display without XInput2, or a Wayland session) only presses made in this program
// are seen.
// Thread: main thread.

#include "capture/AtomicPauseFlag.h"
#include "model/CursorEvent.h"
#include "platform/core/Clock.h"
#include "platform/input/InputTap.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QKeyEvent;

namespace zelvo {

// The names of the held modifiers in the order Ctrl, Alt, Shift, Super, then the key's name, joined
// by "+"; the modifiers only when control or super is held, so shift and alt never show on their
// own. Keys outside the named table show `characters` in upper case.
std::string keyDisplayText(NamedKey named, const std::string& characters, const KeyModifiers& modifiers);
bool isShortcut(const KeyModifiers& modifiers);

// A key press of this program's own windows in the form the tap reports; none for a modifier key.
std::optional<KeyPress> keyPressFromQt(const QKeyEvent& event, MediaTime time);

class KeyTracker final : public QObject {
public:
    using TapFactory = InputTapFactory;

    // `tapFactory` opens the global tap (it may throw); the default opens it on the X display.
    explicit KeyTracker(const Clock& clock, TapFactory tapFactory = {});
    ~KeyTracker() override;

    void start(MediaTime startTime, const AtomicPauseFlag* pauseFlag);
    void stop();  // harmless when not started
    bool hasTap() const { return tap_ != nullptr; }

    const std::vector<KeyEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

    // A press from the global tap, on the main thread: the characters as the layout types them with
    // shift and option.
    void processTapKey(const KeyPress& press);
    // A press in this program's own windows, recorded only when there is no tap: the characters
    // ignore the modifiers.
    void processApplicationKey(const KeyPress& press);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void record(const KeyPress& press, const std::string& characters);

    const Clock& clock_;
    TapFactory tapFactory_;
    std::unique_ptr<InputTap> tap_;
    std::shared_ptr<SerialQueue> tapQueue_;
    std::shared_ptr<const int> alive_ = std::make_shared<int>(0);
    bool monitoring_ = false;
    MediaTime startTime_ = MediaTime::zero();
    const AtomicPauseFlag* pauseFlag_ = nullptr;
    std::vector<KeyEvent> events_;
};

}  // namespace zelvo
