#include "capture/WindowInfo.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace zelvo {

namespace {

// Desktop furniture of the common Linux desktops: shells, panels, docks, desktops, notifications.
constexpr std::array<std::string_view, 14> kExcludedApplicationIDs = {
    "plasmashell", "gnome-shell", "xfce4-panel",  "xfdesktop",      "xfce4-notifyd",
    "lxpanel",     "lxqt-panel",  "mate-panel",   "cinnamon",       "tint2",
    "polybar",     "conky",       "xscreensaver", "pcmanfm-desktop"};
constexpr std::array<std::string_view, 2> kExcludedApplicationPrefixes = {"xfce4-panel", "plasma"};

constexpr double kMinimumWidth = 80;
constexpr double kMinimumHeight = 50;

std::string lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isBackdropTitle(std::string_view title) {
    const std::string t = lowercased(title);
    return t == "underbelly" || t == "item-0" || t.starts_with("desktop picture") ||
           t.find("backstop") != std::string::npos || t.find("backdrop") != std::string::npos;
}

bool isFurniture(const std::string& applicationID) {
    if (std::find(kExcludedApplicationIDs.begin(), kExcludedApplicationIDs.end(), applicationID) !=
        kExcludedApplicationIDs.end())
        return true;
    return std::any_of(kExcludedApplicationPrefixes.begin(), kExcludedApplicationPrefixes.end(),
                       [&](std::string_view prefix) { return applicationID.starts_with(prefix); });
}

}  // namespace

OwnApplication OwnApplication::current() { return OwnApplication{kApplicationID, ::getpid()}; }

bool OwnApplication::owns(const CaptureWindow& window) const {
    if (!window.owningApplication) return !applicationID.has_value();
    const CaptureApplication& owner = *window.owningApplication;
    if (processID != 0 && owner.processID == processID) return true;
    return applicationID && owner.applicationID == *applicationID;
}

std::vector<CaptureWindow> capturableWindows(const std::vector<CaptureWindow>& windows,
                                             const OwnApplication& own) {
    std::vector<CaptureWindow> out;
    for (const auto& w : windows) {
        if (w.isOnScreen && !w.title.empty() && !own.owns(w)) out.push_back(w);
    }
    return out;
}

bool isOfferedWindow(const CaptureWindow& window, const OwnApplication& own) {
    if (window.title.empty()) return false;
    if (!window.owningApplication) return false;
    if (isFurniture(window.owningApplication->applicationID) || own.owns(window)) return false;
    if (window.layer != WindowLayer::Normal) return false;
    if (window.frame.size.width < kMinimumWidth || window.frame.size.height < kMinimumHeight) return false;
    return !isBackdropTitle(window.title);
}

std::vector<WindowInfo> buildWindowInfos(const std::vector<CaptureWindow>& windows, const OwnApplication& own,
                                         const std::function<PixelBufferRef(std::uint32_t)>& snapshot) {
    std::vector<WindowInfo> infos;
    for (const auto& w : windows) {
        if (!isOfferedWindow(w, own)) continue;
        WindowInfo info;
        info.windowID = w.windowID;
        info.title = w.title;
        info.appName = w.owningApplication->applicationName;
        info.bounds = w.frame;
        if (snapshot) {
            if (const PixelBufferRef image = snapshot(w.windowID)) info.thumbnail = halfSizeThumbnail(*image);
        }
        info.scWindow = w;
        infos.push_back(std::move(info));
    }
    // std::string compares bytes, which for UTF-8 is code-point order.
    std::stable_sort(infos.begin(), infos.end(), [](const WindowInfo& a, const WindowInfo& b) {
        if (a.appName != b.appName) return a.appName < b.appName;
        return a.title < b.title;
    });
    return infos;
}

QImage halfSizeThumbnail(const PixelBuffer& image) {
    const int width = image.width() / 2;
    const int height = image.height() / 2;
    if (width < 1 || height < 1) return {};
    const QImage full(image.data(), image.width(), image.height(),
                      static_cast<qsizetype>(image.bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
    return full.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace zelvo
