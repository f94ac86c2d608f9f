#include "overlays/WindowStack.h"

namespace zelvo::overlays {

std::optional<std::uint32_t> windowAtPoint(const std::vector<StackedWindow>& stack,
                                           const std::unordered_set<std::uint32_t>& known, Point p) {
    for (const StackedWindow& w : stack) {
        if (!known.contains(w.windowID)) continue;
        const Rect& f = w.frame;
        if (p.x >= f.minX() && p.x < f.maxX() && p.y >= f.minY() && p.y < f.maxY()) return w.windowID;
    }
    return std::nullopt;
}

std::optional<Rect> currentWindowRect(const std::vector<StackedWindow>& stack, std::uint32_t windowID) {
    for (const StackedWindow& w : stack)
        if (w.windowID == windowID) return w.frame;
    return std::nullopt;
}

}  // namespace zelvo::overlays
