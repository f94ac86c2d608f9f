#include "recording_ui/ControlBarLogic.h"

#include "platform/capture/AudioCapture.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace zelvo {
namespace {

constexpr std::array<std::pair<SourceTab, std::string_view>, 5> kTabNames{{
    {SourceTab::display, "Display"},
    {SourceTab::window, "Window"},
    {SourceTab::area, "Area"},
    {SourceTab::device, "Device"},
    {SourceTab::importVideo, "Import"},
}};

constexpr std::array<SystemAudioMode, 3> kSystemAudioModes{SystemAudioMode::none, SystemAudioMode::allApps,
                                                           SystemAudioMode::selectedApps};

MenuItem divider() { return MenuItem{MenuItemKind::divider, {}, MenuCommand::none, {}, false}; }
MenuItem action(std::string title, MenuCommand command, std::string id = {}, bool checked = false) {
    return MenuItem{MenuItemKind::action, std::move(title), command, std::move(id), checked};
}

std::string clockText(double seconds, const char* shortFormat) {
    const long long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    const long long minutes = (s % 3600) / 60;
    const long long rest = s % 60;
    char text[48];
    if (s < 3600)
        std::snprintf(text, sizeof text, shortFormat, minutes, rest);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, minutes, rest);
    return text;
}

Point clampInto(const Rect& area, const Point& origin, const Size& size) {
    return {std::max(area.minX(), std::min(area.maxX() - size.width, origin.x)),
            std::max(area.minY(), std::min(area.maxY() - size.height, origin.y))};
}

bool holds(const Rect& outer, const Rect& inner) {
    return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}

}  // namespace

std::string_view rawValue(SourceTab tab) {
    for (const auto& [value, name] : kTabNames)
        if (value == tab) return name;
    return {};
}

std::optional<SourceTab> sourceTabFromRaw(std::string_view raw) {
    for (const auto& [value, name] : kTabNames)
        if (name == raw) return value;
    return std::nullopt;
}

QString truncatedChipLabel(const QString& label, int maxCharacters) {
    // Characters as people count them: a surrogate pair is one.
    const std::u32string characters = label.toStdU32String();
    if (static_cast<int>(characters.size()) <= maxCharacters) return label;
    const int keep = std::max(maxCharacters - 1, 1);
    return QString::fromStdU32String(characters.substr(0, static_cast<std::size_t>(keep))) + QChar(0x2026);
}

int litBarCount(float level, int barCount) {
    if (barCount <= 0) return 0;
    const float threshold = level > 0 ? std::pow(level, 0.25f) : 0.0f;
    int lit = 0;
    for (int i = 0; i < barCount; ++i)
        if (static_cast<float>(i) / static_cast<float>(barCount) <= threshold) ++lit;
    return lit;
}

MeterColor meterBarColor(int index) {
    if (index <= 9) return MeterColor::green;
    return index <= 12 ? MeterColor::yellow : MeterColor::red;
}

double clampedLevel(float level) {
    if (!(level > 0)) return 0;
    return std::min(1.0, static_cast<double>(level));
}

double levelFillFraction(double smoothed) {
    return std::min(1.15 * std::pow(std::max(0.0, smoothed), 0.4), 1.0);
}

MeterColor levelFillColor(double fraction) {
    if (fraction > 0.85) return MeterColor::red;
    return fraction > 0.55 ? MeterColor::yellow : MeterColor::green;
}

std::vector<MenuItem> cameraMenuItems(const std::vector<VideoDevice>& cameras) {
    std::vector<MenuItem> items{action("No Camera", MenuCommand::noCamera), divider()};
    for (const VideoDevice& camera : cameras) items.push_back(action(camera.name, MenuCommand::camera, camera.uniqueID));
    return items;
}

std::vector<MenuItem> microphoneMenuItems(const std::vector<AudioSource>& inputs,
                                          const std::optional<std::string>& selected) {
    MenuItem request = action("Request Microphone Permission\u2026", MenuCommand::requestMicrophone);
    request.symbol = "lock.shield.fill";
    std::vector<MenuItem> items{std::move(request), divider(),
                                action("No Microphone", MenuCommand::noMicrophone, {}, !selected), divider()};
    for (const AudioSource& input : inputs)
        items.push_back(action(input.description.empty() ? input.name : input.description, MenuCommand::microphone,
                               input.name, selected == input.name));
    return items;
}

std::vector<MenuItem> systemAudioMenuItems(SystemAudioMode current) {
    std::vector<MenuItem> items;
    for (SystemAudioMode mode : kSystemAudioModes) {
        const std::string title(rawValue(mode));
        items.push_back(action(title, MenuCommand::systemAudio, title, mode == current));
    }
    return items;
}

std::string cameraLabel(const std::optional<std::string>& selectedID, const std::vector<VideoDevice>& cameras) {
    if (!selectedID) return "Camera";
    const auto found = std::find_if(cameras.begin(), cameras.end(),
                                    [&](const VideoDevice& camera) { return camera.uniqueID == *selectedID; });
    return found == cameras.end() ? "Camera" : found->name;
}

std::string microphoneLabel(const std::optional<AudioSource>& selected) {
    if (!selected) return "No mic";
    return selected->description.empty() ? selected->name : selected->description;
}

std::string settingsVersionLine(std::string_view shortVersion, std::string_view build, std::string_view timestamp) {
    return "v" + std::string(shortVersion) + " (" + std::string(build) + ") \u2014 " + std::string(timestamp);
}

std::string buildTimestamp(const std::filesystem::path& file) {
    if (file.empty()) return "?";
    const QFileInfo info(QString::fromStdString(file.string()));
    if (!info.exists()) return "?";
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return "?";
    return modified.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::string formatRecordingTime(double seconds) { return clockText(seconds, "%02lld:%02lld"); }
std::string formatMovieDuration(double seconds) { return clockText(seconds, "%lld:%02lld"); }

std::optional<Point> barOriginAboveRect(const Rect& target, const Size& barSize,
                                        const std::vector<ScreenArea>& screens) {
    if (screens.empty()) return std::nullopt;
    const Point wanted{target.midX() - barSize.width * 0.5, target.minY() - 20 - barSize.height};
    const Point probe{target.midX(), wanted.y + barSize.height};
    const auto screen = std::find_if(screens.begin(), screens.end(),
                                     [&](const ScreenArea& s) { return s.frame.contains(probe); });
    const ScreenArea& area = screen == screens.end() ? screens.front() : *screen;
    return clampInto(area.available, wanted, barSize);
}

const ScreenArea* screenForWindow(const Rect& window, const std::vector<ScreenArea>& screens, const Point& pointer) {
    const ScreenArea* best = nullptr;
    double bestArea = 0;
    for (const ScreenArea& screen : screens) {
        const Rect overlap = screen.available.intersection(window);
        const double area = overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    if (best != nullptr) return best;
    const auto under =
        std::find_if(screens.begin(), screens.end(), [&](const ScreenArea& s) { return s.frame.contains(pointer); });
    if (under != screens.end()) return &*under;
    return screens.empty() ? nullptr : &screens.front();
}

Rect fitFrameOnScreen(const Rect& frame, const Rect& available) {
    const Size size{std::min(frame.width(), available.width()), std::min(frame.height(), available.height())};
    return Rect(clampInto(available, frame.origin, size), size);
}

std::optional<Point> clampIntoVisibleScreen(const Rect& window, const std::vector<ScreenArea>& screens,
                                            const Point& pointer) {
    const ScreenArea* best = screenForWindow(window, screens, pointer);
    if (best == nullptr || holds(best->available, window)) return std::nullopt;
    const Point moved = clampInto(best->available, window.origin, window.size);
    if (moved == window.origin) return std::nullopt;
    return moved;
}

std::optional<CaptureDisplay> displayForRegion(const Rect& region, const std::vector<CaptureDisplay>& displays) {
    if (displays.empty()) return std::nullopt;
    const Point centre = region.center();
    for (const CaptureDisplay& display : displays)
        if (display.frame.contains(centre)) return display;
    return displays.front();
}

bool isFreshLaunchRequest(std::optional<std::chrono::system_clock::time_point> sent,
                          std::chrono::system_clock::time_point now) {
    return sent && now - *sent < std::chrono::seconds(1);
}

std::set<std::uint32_t> toggledDisplaySelection(std::set<std::uint32_t> selection, std::uint32_t displayID) {
    if (!selection.contains(displayID))
        selection.insert(displayID);
    else if (selection.size() >= 2)
        selection.erase(displayID);
    return selection;
}

std::optional<std::string> displayCountLine(const std::set<std::uint32_t>& selection, int displayCount) {
    if (displayCount < 2) return std::nullopt;
    const std::size_t selected = selection.empty() ? 1 : selection.size();
    return "Recording " + std::to_string(selected) + " of " + std::to_string(displayCount) + " screens";
}

std::string_view deviceSymbol(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("ipad") != std::string::npos) return "ipad";
    if (lower.find("iphone") != std::string::npos || lower.find("ipod") != std::string::npos) return "iphone";
    return "video";
}

std::string movieInfoLine(std::optional<Size> naturalSize, std::optional<double> durationSeconds) {
    std::vector<std::string> parts;
    if (naturalSize && std::isfinite(naturalSize->width) && std::isfinite(naturalSize->height) &&
        naturalSize->width > 0 && naturalSize->height > 0)
        parts.push_back(std::to_string(static_cast<long long>(naturalSize->width)) + " x " +
                        std::to_string(static_cast<long long>(naturalSize->height)));
    if (durationSeconds && std::isfinite(*durationSeconds) && *durationSeconds >= 0)
        parts.push_back(formatMovieDuration(*durationSeconds));
    std::string line;
    for (const std::string& part : parts) line += (line.empty() ? "" : " \u2014 ") + part;
    return line;
}

}  // namespace zelvo
