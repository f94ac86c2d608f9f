#pragma once
// The region selector: one key-capable panel per screen that dims the desktop. On any one of them
// the user drags out a rectangle, moves and resizes it, may lock it to an aspect ratio, lay a grid
// over it, type its size and position and pick a countdown, then presses "Record" in the toolbar
// beside it, or Escape to cancel. The last rectangle and its display are remembered and offered again
// on that display. It only chooses; the caller acts on the result. Thread: main thread.

#include "overlays/RegionGeometry.h"
#include "overlays/SoftShadow.h"
#include "platform/core/Geometry.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QScreen;
class QToolButton;
class QWidget;

namespace zelvo {
class UserDefaults;
}

namespace zelvo::overlays {

class RegionToolbar;
class ScreenPanels;

// Which screen holds the selection; at most one does.
class RegionSharedState final : public QObject {
    Q_OBJECT
public:
    std::optional<int> ownerScreenIndex() const { return owner_; }
    void setOwnerScreenIndex(std::optional<int> index);
signals:
    void ownerScreenIndexChanged();

private:
    std::optional<int> owner_;
};

// One screen's panel: the veil with its hole, the outline, grid, size label, handles, the toolbar
// and the hint, and the drags that draw, move and resize the selection.
class RegionSelectorCanvas final : public QWidget {
    Q_OBJECT
public:
    // Called by "Record" with the selection (view space), true, and the chosen countdown.
    using Completion = std::function<void(std::optional<Rect> rect, bool startRecording, int countdown)>;

    RegionSelectorCanvas(Size screenSize, Completion completion, std::optional<Rect> savedRect,
                         int initialCountdown, int screenIndex, RegionSharedState& shared);
    ~RegionSelectorCanvas() override;

    const std::optional<Rect>& confirmedRect() const { return confirmed_; }
    std::optional<Rect> liveRect() const;
    std::optional<Rect> displayedRect() const;
    bool isDraggingInside() const { return draggingInside_; }
    bool showsHint() const;
    bool showsControls() const;
    int countdown() const { return countdown_; }
    AspectRatioPreset aspectRatio() const { return aspect_; }
    GridPreset gridPreset() const { return grid_; }
    std::optional<double> ratio() const;
    RegionToolbar* toolbar() const { return toolbar_; }
    Size screenSize() const { return screen_; }

    // The toolbar's choices, as its menus make them.
    void chooseAspectRatio(AspectRatioPreset preset);
    void chooseGrid(GridPreset preset);
    void chooseCountdown(int seconds);
    void applyTextFields();
    void applyPositionFields();
    void applyCustomRatio();
    void record();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Gesture { none, create, move, handle };
    friend class RegionToolbar;
    void setConfirmed(std::optional<Rect> rect);
    void syncTextFields(const Rect& rect);
    void refreshControls();
    void invalidate();
    // Where the selection's outline, grid, handles, size label and toolbar (with its shadow) lie.
    QRegion marksRegion(const Rect& shown) const;
    const SoftShadow& barShadow();

    Size screen_;
    Completion completion_;
    std::optional<Rect> saved_;
    int initialCountdown_;
    int index_;
    QPointer<RegionSharedState> shared_;  // gone with the selector; the panel may go later
    bool appeared_ = false;

    std::optional<Point> dragStart_, dragCurrent_;
    std::optional<Rect> confirmed_;
    bool draggingInside_ = false;
    Size moveOffset_;
    int countdown_ = 3;
    std::optional<Rect> handleDragStart_;
    AspectRatioPreset aspect_ = AspectRatioPreset::free;
    GridPreset grid_ = GridPreset::none;

    Gesture gesture_ = Gesture::none;
    DragHandle handle_ = DragHandle::topLeft;
    Point pressAt_;
    bool gestureBegan_ = false;
    // The selection's clear inside and its marks when last painted: only what differs is painted again.
    QRect paintedHole_;
    QRegion paintedMarks_;
    SoftShadow barShadow_;  // made again only for another toolbar size
    QSize barShadowSize_;
    RegionToolbar* toolbar_ = nullptr;
};

struct RegionSelectorOptions {
    // A screen's display number; by default a number made from the screen's output name, which stays
    // the same across restarts.
    std::function<std::optional<std::uint32_t>(const QScreen&)> displayNumber;
};

class RegionSelectorOverlay final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kLastRectKey = "regionSelector.lastRect";
    static constexpr const char* kLastDisplayKey = "regionSelector.lastDisplayID";
    static constexpr const char* kCountdownKey = "regionSelector.countdown";
    static constexpr int kDefaultCountdown = 3;
    // The rectangle in global desktop coordinates, whether to start recording and the countdown that
    // take is to have; none and false for Escape. Called once, after every panel is gone.
    using Completion = std::function<void(std::optional<Rect> rect, bool startRecording, int countdown)>;

    // `defaults` keeps the last selection and the countdown of each display.
    explicit RegionSelectorOverlay(UserDefaults& defaults, RegionSelectorOptions options = {});
    ~RegionSelectorOverlay() override;

    // Opens the selector on every screen and makes it the active one, its only owner from now on (an
    // earlier active one closes without an answer); a second call while open does nothing.
    void show(Completion completion);
    static RegionSelectorOverlay* active();
    // Closes it as Escape does.
    void cancel() { finish(std::nullopt, false); }

    std::vector<RegionSelectorCanvas*> canvases() const;
    RegionSharedState& sharedState() { return shared_; }

    std::optional<Rect> savedRect() const;
    std::optional<std::uint32_t> savedDisplayID() const;
    void persistRect(const Rect& globalRect, std::uint32_t displayID) const;
    static std::uint32_t displayNumberFromName(const std::string& outputName);

private:
    void finish(std::optional<Rect> rect, bool startRecording, int countdown = 0);

    RegionSelectorOptions options_;
    UserDefaults& defaults_;
    RegionSharedState shared_;
    Completion completion_;
    std::unique_ptr<ScreenPanels> panels_;
};

}  // namespace zelvo::overlays
