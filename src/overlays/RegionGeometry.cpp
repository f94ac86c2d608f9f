#include "overlays/RegionGeometry.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace zelvo::overlays {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

const AspectPresetInfo& presetInfo(AspectRatioPreset preset) { return kAspectPresets[std::size_t(preset)]; }
const GridPresetInfo& presetInfo(GridPreset preset) { return kGridPresets[std::size_t(preset)]; }

std::optional<double> parseDecimal(std::string_view text) {
    if (text.empty() || isBlank(text.front())) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, cLocale());
    if (end == copy.c_str() || end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Read with the sign, so the most negative value fits.
    const std::string signedText = (negative ? "-" : "") + std::string(text);
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    if (ec != std::errc() || ptr != signedText.data() + signedText.size()) return std::nullopt;
    return value;
}

std::string numberText(double value) {
    if (!std::isfinite(value)) return "0";
    const double t = std::trunc(value);
    if (t >= 9.2e18 || t <= -9.2e18) return t > 0 ? "9200000000000000000" : "-9200000000000000000";
    const auto whole = static_cast<std::int64_t>(t);
    return std::to_string(whole);
}

std::optional<double> presetRatio(AspectRatioPreset preset, std::string_view customW, std::string_view customH) {
    if (preset == AspectRatioPreset::free) return std::nullopt;
    if (preset != AspectRatioPreset::custom) return presetInfo(preset).ratio;
    const auto w = parseDecimal(customW), h = parseDecimal(customH);
    if (!w || !h || !(*w > 0) || !(*h > 0)) return std::nullopt;
    const double ratio = *w / *h;
    if (!(ratio >= kSmallestRatio && ratio <= kLargestRatio)) return std::nullopt;
    return ratio;
}

std::optional<Rect> liveRect(Point start, Point current, std::optional<double> ratio) {
    const double dx = std::abs(current.x - start.x), dy = std::abs(current.y - start.y);
    if (!(dx > 1 && dy > 1)) return std::nullopt;
    double w = dx, h = dy;
    if (ratio) {
        const double fitted = dx / *ratio;
        if (fitted <= dy) {
            h = fitted;
        } else {
            w = dy * *ratio;
        }
    }
    return Rect(std::min(start.x, current.x), std::min(start.y, current.y), w, h);
}

bool isKeepable(const Rect& rect) { return rect.width() > kMinimumSide && rect.height() > kMinimumSide; }

Rect movedRect(const Rect& rect, Size offset, Size screen) {
    const double x = rect.x() + offset.width, y = rect.y() + offset.height;
    return Rect(std::max(0.0, std::min(screen.width - rect.width(), x)),
                std::max(0.0, std::min(screen.height - rect.height(), y)), rect.width(), rect.height());
}

Rect moveArea(const Rect& rect) {
    const double w = std::max(rect.width() - 2 * kMoveInset, kMoveAreaFloor);
    const double h = std::max(rect.height() - 2 * kMoveInset, kMoveAreaFloor);
    return Rect(rect.midX() - w / 2, rect.midY() - h / 2, w, h);
}

Point handlePoint(DragHandle handle, const Rect& r) {
    switch (handle) {
        case DragHandle::topLeft: return {r.minX(), r.minY()};
        case DragHandle::topRight: return {r.maxX(), r.minY()};
        case DragHandle::bottomLeft: return {r.minX(), r.maxY()};
        case DragHandle::bottomRight: return {r.maxX(), r.maxY()};
        case DragHandle::top: return {r.midX(), r.minY()};
        case DragHandle::bottom: return {r.midX(), r.maxY()};
        case DragHandle::left: return {r.minX(), r.midY()};
        case DragHandle::right: return {r.maxX(), r.midY()};
    }
    return {};
}

bool isCornerHandle(DragHandle handle) { return static_cast<int>(handle) < 4; }

Size handleSize(DragHandle handle) {
    if (isCornerHandle(handle)) return {14, 14};
    if (handle == DragHandle::top || handle == DragHandle::bottom) return {20, 8};
    return {8, 20};
}

Rect handleHitRect(DragHandle handle, const Rect& rect) {
    const Point c = handlePoint(handle, rect);
    const Size s = handleSize(handle);
    const double w = s.width * kHandleHitScale, h = s.height * kHandleHitScale;
    return Rect(c.x - w / 2, c.y - h / 2, w, h);
}

Rect adjustedRect(const Rect& start, DragHandle handle, Size translation, std::optional<double> ratio) {
    double minX = start.minX(), minY = start.minY(), maxX = start.maxX(), maxY = start.maxY();
    const double tx = translation.width, ty = translation.height;
    const bool left = handle == DragHandle::topLeft || handle == DragHandle::bottomLeft || handle == DragHandle::left;
    const bool right =
        handle == DragHandle::topRight || handle == DragHandle::bottomRight || handle == DragHandle::right;
    const bool top = handle == DragHandle::topLeft || handle == DragHandle::topRight || handle == DragHandle::top;
    const bool bottom =
        handle == DragHandle::bottomLeft || handle == DragHandle::bottomRight || handle == DragHandle::bottom;
    if (left) minX = std::min(minX + tx, maxX - kMinimumSide);
    if (right) maxX = std::max(maxX + tx, minX + kMinimumSide);
    if (top) minY = std::min(minY + ty, maxY - kMinimumSide);
    if (bottom) maxY = std::max(maxY + ty, minY + kMinimumSide);
    const double w = maxX - minX;
    if (!isCornerHandle(handle) || !ratio) return Rect(minX, minY, w, maxY - minY);
    const double h = w / *ratio;
    switch (handle) {
        case DragHandle::topLeft: return Rect(maxX - w, maxY - h, w, h);
        case DragHandle::topRight: return Rect(minX, maxY - h, w, h);
        case DragHandle::bottomLeft: return Rect(maxX - w, minY, w, h);
        default: return Rect(minX, minY, w, h);
    }
}

int customGridCount(std::string_view text) {
    const auto value = parseWholeNumber(text);
    if (!value) return 3;
    if (*value < 2) return 1;
    return static_cast<int>(std::min<std::int64_t>(*value, kMostGridDivisions));
}

std::vector<Rect> gridLines(const Rect& r, GridPreset preset, std::string_view cols, std::string_view rows) {
    int c = 0, rw = 0;
    switch (preset) {
        case GridPreset::none: return {};
        case GridPreset::rule3x3:
        case GridPreset::grid4x4: c = rw = presetInfo(preset).divisions; break;
        case GridPreset::custom:
            c = customGridCount(cols);
            rw = customGridCount(rows);
            break;
    }
    constexpr double t = 0.5;
    std::vector<Rect> lines;
    for (int i = 1; i < c; ++i) lines.emplace_back(r.minX() + double(i) / c * r.width() - t / 2, r.minY(), t, r.height());
    for (int j = 1; j < rw; ++j)
        lines.emplace_back(r.minX(), r.minY() + double(j) / rw * r.height() - t / 2, r.width(), t);
    return lines;
}

std::string gridLabel(GridPreset preset, std::string_view cols, std::string_view rows) {
    switch (preset) {
        case GridPreset::none: return "Grid";
        case GridPreset::custom: return std::string(cols) + "\u00d7" + std::string(rows);
        default: return presetInfo(preset).title;
    }
}

std::string sizeText(const Rect& rect) { return numberText(rect.width()) + " \u00d7 " + numberText(rect.height()); }

Point sizeLabelCenter(const Rect& rect, Size screen) {
    // On a screen too narrow for the range the label stays at its centre.
    const double x = screen.width >= 120 ? clampTo(rect.midX(), 60, screen.width - 60) : screen.width / 2;
    return {x, std::max(rect.minY() - 20, 18.0)};
}

Point toolbarCenter(const Rect& rect, Size screen) {
    const double x = screen.width >= 360 ? clampTo(rect.midX(), 180, screen.width - 180) : screen.width / 2;
    const double below = rect.maxY() + 24 + 10;
    const double y = below + 24 < screen.height - 10 ? below : std::max(rect.minY() - 24 - 10, 28.0);
    return {x, y};
}

std::string countdownTitle(int seconds) { return std::to_string(seconds) + "s"; }
std::string countdownItem(int seconds) { return seconds == 0 ? "No delay" : countdownTitle(seconds); }

std::optional<Rect> restoredRect(const Rect& saved, Size screen) {
    if (!isKeepable(saved)) return std::nullopt;
    const double x = std::max(0.0, std::min(screen.width - saved.width(), saved.x()));
    const double y = std::max(0.0, std::min(screen.height - saved.height(), saved.y()));
    const Rect fitted(x, y, std::min(screen.width, saved.width()), std::min(screen.height, saved.height()));
    if (!isKeepable(fitted)) return std::nullopt;
    return fitted;
}

std::optional<Rect> applySizeFields(const Rect& rect, std::string_view wText, std::string_view hText, Size screen) {
    const auto w = parseWholeNumber(wText), h = parseWholeNumber(hText);
    if (!w || !h || *w < 20 || *h < 20) return std::nullopt;
    const double width = std::min<double>(double(*w), std::trunc(screen.width));
    const double height = std::min<double>(double(*h), std::trunc(screen.height));
    double x = rect.midX() - width / 2, y = rect.midY() - height / 2;
    x = std::max(0.0, std::min(x, screen.width - width));
    y = std::max(0.0, std::min(y, screen.height - height));
    return Rect(x, y, width, height);
}

std::optional<Rect> applyPositionFields(const Rect& rect, std::string_view xText, std::string_view yText,
                                        Size screen) {
    const auto x = parseWholeNumber(xText), y = parseWholeNumber(yText);
    if (!x || !y) return std::nullopt;
    return Rect(std::max(0.0, std::min(double(*x), screen.width - rect.width())),
                std::max(0.0, std::min(double(*y), screen.height - rect.height())), rect.width(), rect.height());
}

Rect applyRatio(const Rect& rect, double ratio, Size screen) {
    const double height = rect.width() / ratio;
    const double y = std::max(0.0, std::min(rect.minY(), screen.height - height));
    return Rect(rect.x(), y, rect.width(), height);
}

}  // namespace zelvo::overlays
