#include "app/RegionHighlightPanels.h"

#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include <cmath>

namespace zelvo {
namespace {

// The desktop's "system yellow".
const QColor kSystemYellow(255, 204, 0);

QRect outwardRect(const Rect& r) {
    // Rounded outwards, so a fractional area is never overlapped by its frame.
    const int left = int(std::floor(r.minX()));
    const int top = int(std::floor(r.minY()));
    const int right = int(std::ceil(r.maxX()));
    const int bottom = int(std::ceil(r.maxY()));
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace

std::array<Rect, 4> highlightStrips(const Rect& area, double thickness) {
    const Rect a = area.standardized();
    const double t = thickness;
    return {Rect(a.minX() - t, a.minY() - t, a.width() + 2 * t, t),
            Rect(a.minX() - t, a.maxY(), a.width() + 2 * t, t), Rect(a.minX() - t, a.minY(), t, a.height()),
            Rect(a.maxX(), a.minY(), t, a.height())};
}

RegionHighlightPanels::RegionHighlightPanels() = default;
RegionHighlightPanels::~RegionHighlightPanels() = default;

void RegionHighlightPanels::show(Rect area) {
    hide();
    // The strips are placed on whole pixels just outside the area, rounded away from it.
    const QRect inner = outwardRect(area.standardized());
    const Rect snapped(inner.x(), inner.y(), inner.width(), inner.height());
    for (const Rect& strip : highlightStrips(snapped, kThickness)) {
        auto panel = std::make_unique<QWidget>(
            nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                         Qt::X11BypassWindowManagerHint);
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        panel->setAttribute(Qt::WA_QuitOnClose, false);
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, kSystemYellow);
        panel->setPalette(palette);
        panel->setWindowOpacity(kOpacity);
        panel->setGeometry(int(strip.x()), int(strip.y()), int(strip.width()), int(strip.height()));
        panel->show();
        panels_.push_back(std::move(panel));
    }
}

void RegionHighlightPanels::hide() {
    for (const auto& panel : panels_) panel->hide();
    panels_.clear();
}

std::vector<QWidget*> RegionHighlightPanels::panels() const {
    std::vector<QWidget*> out;
    for (const auto& panel : panels_) out.push_back(panel.get());
    return out;
}

}  // namespace zelvo
