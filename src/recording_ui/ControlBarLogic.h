#pragma once
// The rules of the recording bars as plain functions over values: the source tabs, chip labels and
// level meters, the contents of the control row's menus, the time texts, where the bar goes above a
// chosen rectangle and how a window is kept on screen, which displays a full-display take records,
// and the movie line of the import panel. Usable on any thread.

#include "platform/capture/ScreenContent.h"
#include "platform/capture/VideoCapture.h"
#include "platform/core/Geometry.h"
#include "recording/RecordingTypes.h"

#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

struct AudioSource;

enum class SourceTab { display, window, area, device, importVideo };

inline constexpr SourceTab kSourceTabs[] = {SourceTab::display, SourceTab::window, SourceTab::area,
                                            SourceTab::device, SourceTab::importVideo};

std::string_view rawValue(SourceTab tab);
std::optional<SourceTab> sourceTabFromRaw(std::string_view raw);

// The chip's text: the first max(limit - 1, 1) characters and "…" when the label is longer.
QString truncatedChipLabel(const QString& label, int maxCharacters);

// How many bars of a meter of `barCount` light at `level`: bar i lights while i / count <= level^0.25.
int litBarCount(float level, int barCount);
enum class MeterColor { green, yellow, red };
MeterColor meterBarColor(int index);
// The share of the microphone symbol filled at a smoothed level, and its colour.
double levelFillFraction(double smoothed);
MeterColor levelFillColor(double fraction);
// A level clamped to 0...1; not a number counts as 0.
double clampedLevel(float level);

// --- menus of the control row
enum class MenuItemKind { action, divider };
// What a menu item does when chosen.
enum class MenuCommand {
    none,
    noCamera,
    camera,
    requestMicrophone,
    noMicrophone,
    microphone,
    systemAudio,
};

struct MenuItem {
    MenuItemKind kind = MenuItemKind::action;
    std::string title;
    MenuCommand command = MenuCommand::none;
    std::string id;  // the device's unique id, or the system-audio mode's title
    bool checked = false;
    // A symbol of the shared table shown before the title; no emoji in titles, which the desktop's
    // fonts may lack.
    std::string symbol = {};

    bool operator==(const MenuItem&) const = default;
};

std::vector<MenuItem> cameraMenuItems(const std::vector<VideoDevice>& cameras);
// The chosen input (by its name) is checked; "No Microphone" is when none is chosen.
std::vector<MenuItem> microphoneMenuItems(const std::vector<AudioSource>& inputs,
                                          const std::optional<std::string>& selected);
std::vector<MenuItem> systemAudioMenuItems(SystemAudioMode current);

// The camera chip's text: the chosen camera's name, "Camera" when none is chosen or it is not listed.
std::string cameraLabel(const std::optional<std::string>& selectedID, const std::vector<VideoDevice>& cameras);
std::string microphoneLabel(const std::optional<AudioSource>& selected);

// The settings menu's countdown choices, in menu order.
struct CountdownChoice {
    std::string_view title;
    int seconds;
};
inline constexpr CountdownChoice kCountdownChoices[] = {
    {"No countdown", 0}, {"3 seconds", 3}, {"5 seconds", 5}, {"10 seconds", 10}};

// "v<short> (<build>) — <timestamp>"; missing parts stay empty.
std::string settingsVersionLine(std::string_view shortVersion, std::string_view build, std::string_view timestamp);
// The modification time of `file` as "yyyy-MM-dd HH:mm:ss" in local time, "?" when unreadable.
std::string buildTimestamp(const std::filesystem::path& file);

// --- times
// "%02d:%02d" under an hour, "%d:%02d:%02d" from an hour; seconds truncated.
std::string formatRecordingTime(double seconds);
// "%d:%02d" under an hour, "%d:%02d:%02d" from an hour; seconds truncated.
std::string formatMovieDuration(double seconds);

// --- where windows go (global top-left desktop coordinates, as X11 and Qt use them)
struct ScreenArea {
    Rect frame;
    Rect available;  // without panels and docks
};

// The bar's new top-left corner: its bottom edge 20 points above `target`, centred on it, kept inside
// the available area of the screen under that point (else the first screen). None without screens.
std::optional<Point> barOriginAboveRect(const Rect& target, const Size& barSize, const std::vector<ScreenArea>& screens);

// The screen a window belongs to: the one it overlaps most (the earlier on a tie), else the one
// under the pointer, else the first; none without screens.
const ScreenArea* screenForWindow(const Rect& window, const std::vector<ScreenArea>& screens, const Point& pointer);
// `frame` brought whole into `available`: shrunk where it is larger, then moved no further than it
// takes.
Rect fitFrameOnScreen(const Rect& frame, const Rect& available);

// Where a window must move to lie on its screen (see screenForWindow); none when it lies inside
// already or there is no screen.
std::optional<Point> clampIntoVisibleScreen(const Rect& window, const std::vector<ScreenArea>& screens,
                                            const Point& pointer);

// The display a region belongs to: the first whose frame holds its centre, else the first listed.
std::optional<CaptureDisplay> displayForRegion(const Rect& region, const std::vector<CaptureDisplay>& displays);

// A menu-bar launch request counts only within a second of being sent.
bool isFreshLaunchRequest(std::optional<std::chrono::system_clock::time_point> sent,
                          std::chrono::system_clock::time_point now);

// --- display selection
// A click on a display card: adds an unselected display; removes a selected one unless it is the last.
std::set<std::uint32_t> toggledDisplaySelection(std::set<std::uint32_t> selection, std::uint32_t displayID);
// "Recording k of n screens", shown only with two displays or more.
std::optional<std::string> displayCountLine(const std::set<std::uint32_t>& selection, int displayCount);

// --- devices and imported movies
// "ipad", "iphone" or "video" by the device's name.
std::string_view deviceSymbol(std::string_view name);
// "<w> x <h> — <duration>", leaving out the parts that are unknown.
std::string movieInfoLine(std::optional<Size> naturalSize, std::optional<double> durationSeconds);

}  // namespace zelvo
