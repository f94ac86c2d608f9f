#pragma once
// The window picker: one click-catching panel per screen that dims the desktop, cuts a highlighted
// hole around the offered window under the pointer and shows a card with its application, title,
// size and a "Start Recording" button. A click on a window picks it, the card's button picks it and
// asks to start, a click elsewhere or Escape cancels. It only chooses; the caller acts on the result.
// Thread: main thread.

#include "capture/WindowInfo.h"
#include "overlays/WindowStack.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QWidget;

namespace zelvo::overlays {

class PickerPanel;
class ScreenPanels;

class WindowPickerOverlay final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kHint = "Hover over a window and click to select  \u2022  Esc to cancel";
    static constexpr const char* kStartRecording = "Start Recording";
    // Called once, after the panels are gone: the window and false for a click on it, the window and
    // true for its card's button, none and false for a click elsewhere or Escape.
    using Completion = std::function<void(std::optional<CaptureWindow> window, bool startRecording)>;

    // `stack` is the desktop's window stack (the X display's when null).
    explicit WindowPickerOverlay(std::unique_ptr<WindowStack> stack = nullptr);
    ~WindowPickerOverlay() override;

    // Opens the picker on every screen and makes it the active one, its only owner from now on (a
    // picker created with new is handed over here; an earlier active one closes without an answer).
    // While open, a second call does nothing and its completion is dropped.
    void show(std::vector<WindowInfo> windows, Completion completion);
    static WindowPickerOverlay* active();
    // Closes it as Escape does.
    void cancel() { finish(std::nullopt, false); }

    std::vector<QWidget*> panels() const;
    // The card of panel `index` (hidden while no window is hovered there) and its "Start Recording"
    // button, in the card's coordinates.
    QWidget* card(std::size_t index) const;
    QRect cardButton(std::size_t index) const;
    const WindowStack& stack() const { return *stack_; }
    const WindowInfo* info(std::uint32_t windowID) const;
    const std::unordered_set<std::uint32_t>& knownWindowIDs() const { return known_; }

private:
    friend class PickerPanel;
    void finish(std::optional<std::uint32_t> windowID, bool startRecording);

    std::unique_ptr<WindowStack> stack_;
    std::unordered_map<std::uint32_t, WindowInfo> infos_;
    std::unordered_set<std::uint32_t> known_;
    Completion completion_;
    std::unique_ptr<ScreenPanels> panels_;
};

// The card's size text: whole points, fraction dropped ("1280 × 720").
std::string windowSizeText(const Rect& bounds);

}  // namespace zelvo::overlays
