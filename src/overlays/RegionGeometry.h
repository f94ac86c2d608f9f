#pragma once
// The arithmetic of the region selector: the rectangle a drag draws, moves or resizes, the grid over
// it, where its size label and toolbar go, the toolbar's number fields and the presets of its menus.
// Everything is in one screen's view space (points, origin at the screen's top-left, y downwards).
// Pure functions, usable on any thread.

#include "platform/core/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo::overlays {

enum class AspectRatioPreset { free, ratio16x9, ratio4x3, ratio1x1, ratio9x16, custom };
enum class GridPreset { none, rule3x3, grid4x4, custom };
// The order in which the handles are laid out, so edge handles lie over corner handles.
enum class DragHandle { topLeft, topRight, bottomLeft, bottomRight, top, bottom, left, right };

struct AspectPresetInfo {
    AspectRatioPreset preset;
    const char* title;  // the menu's label and the stored name
    double ratio;       // width / height; 0 for "Free" and "Custom"
};
struct GridPresetInfo {
    GridPreset preset;
    const char* title;
    int divisions;  // columns and rows; 0 for "None" and "Custom"
};
inline constexpr std::array<AspectPresetInfo, 6> kAspectPresets{{
    {AspectRatioPreset::free, "Free", 0},
    {AspectRatioPreset::ratio16x9, "16:9", 16.0 / 9.0},
    {AspectRatioPreset::ratio4x3, "4:3", 4.0 / 3.0},
    {AspectRatioPreset::ratio1x1, "1:1", 1},
    {AspectRatioPreset::ratio9x16, "9:16", 0.5625},
    {AspectRatioPreset::custom, "Custom", 0},
}};
inline constexpr std::array<GridPresetInfo, 4> kGridPresets{{
    {GridPreset::none, "None", 0},
    {GridPreset::rule3x3, "3\u00d73", 3},
    {GridPreset::grid4x4, "4\u00d74", 4},
    {GridPreset::custom, "Custom", 0},
}};
inline constexpr std::array<DragHandle, 8> kDragHandles{
    DragHandle::topLeft, DragHandle::topRight, DragHandle::bottomLeft, DragHandle::bottomRight,
    DragHandle::top,     DragHandle::bottom,   DragHandle::left,       DragHandle::right};
// The toolbar's countdown choices, in seconds; 0 is "No delay".
inline constexpr std::array<int, 4> kCountdownChoices{0, 3, 5, 10};

inline constexpr double kCreateThreshold = 2;  // pointer travel before a drag draws a rectangle
inline constexpr double kMoveThreshold = 1;    // before a drag inside moves it
inline constexpr double kMinimumSide = 20;     // a rectangle needs more than this on both sides
inline constexpr double kMoveInset = 14;       // the move area's inset from each side
inline constexpr double kMoveAreaFloor = 10;
inline constexpr double kHandleHitScale = 3;
inline constexpr double kVeilOpacity = 0.55;
// Custom ratios outside this range would give heights that are not finite or not representable.
inline constexpr double kSmallestRatio = 1.0 / 32, kLargestRatio = 32;
// A grid with more lines than this is no longer a composition aid, and would stall the drawing.
inline constexpr int kMostGridDivisions = 64;

const AspectPresetInfo& presetInfo(AspectRatioPreset preset);
const GridPresetInfo& presetInfo(GridPreset preset);

// A number as the C library reads one in the C locale, the whole text being that number; none for
// an empty text, one starting with a blank or with anything after the number.
std::optional<double> parseDecimal(std::string_view text);
// An optional sign and digits only, within 64 bits.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);
// A value truncated toward zero, in decimal ("-0.5" gives "0").
std::string numberText(double value);

// The preset's width-to-height ratio; none for "Free" and for a custom ratio that does not read, is
// not above 0 or lies outside kSmallestRatio..kLargestRatio.
std::optional<double> presetRatio(AspectRatioPreset preset, std::string_view customW, std::string_view customH);

// The rectangle a create drag from `start` to `current` draws: none until both sides exceed 1;
// under a ratio it hangs from the top-left corner of the dragged box.
std::optional<Rect> liveRect(Point start, Point current, std::optional<double> ratio);
// A drawn or restored rectangle is kept only with both sides above kMinimumSide.
bool isKeepable(const Rect& rect);
// The selection moved by `offset`, held inside the screen.
Rect movedRect(const Rect& rect, Size offset, Size screen);
// The move area: inset by kMoveInset, never smaller than kMoveAreaFloor, about the same centre.
Rect moveArea(const Rect& rect);

Point handlePoint(DragHandle handle, const Rect& rect);
Size handleSize(DragHandle handle);  // as drawn
Rect handleHitRect(DragHandle handle, const Rect& rect);
bool isCornerHandle(DragHandle handle);
// The rectangle after dragging `handle` of `start` by `translation`: edges stop kMinimumSide from
// the opposite one; corner handles keep a ratio with the width leading.
Rect adjustedRect(const Rect& start, DragHandle handle, Size translation, std::optional<double> ratio);

// The custom grid's columns or rows: unreadable gives 3, below 2 gives 1, at most kMostGridDivisions.
int customGridCount(std::string_view text);
// The grid's lines as thin rectangles (verticals first), none for GridPreset::none.
std::vector<Rect> gridLines(const Rect& rect, GridPreset preset, std::string_view cols, std::string_view rows);
std::string gridLabel(GridPreset preset, std::string_view cols, std::string_view rows);

std::string sizeText(const Rect& rect);  // "640 × 360"
Point sizeLabelCenter(const Rect& rect, Size screen);
Point toolbarCenter(const Rect& rect, Size screen);
std::string countdownTitle(int seconds);  // "3s"; "0s"
std::string countdownItem(int seconds);   // "No delay" for 0

// A remembered rectangle fitted to the screen; none when it is, or becomes, too small.
std::optional<Rect> restoredRect(const Rect& saved, Size screen);
// The W and H texts applied about the old centre (none: nothing changes).
std::optional<Rect> applySizeFields(const Rect& rect, std::string_view w, std::string_view h, Size screen);
std::optional<Rect> applyPositionFields(const Rect& rect, std::string_view x, std::string_view y, Size screen);
// The height made width / ratio, moved up as far as needed but not above the screen's top.
Rect applyRatio(const Rect& rect, double ratio, Size screen);

}  // namespace zelvo::overlays
