#include "overlays/OverlayScreens.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <cmath>

namespace zelvo::overlays {

std::vector<QScreen*> orderedScreens() {
    std::vector<QScreen*> out;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) out.push_back(primary);
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) out.push_back(screen);
    return out;
}

std::optional<Rect> desktopFrame() {
    std::optional<Rect> frame;
    for (QScreen* screen : orderedScreens()) {
        const Rect r = toRect(screen->geometry());
        frame = frame ? frame->unionWith(r) : r;
    }
    if (frame && !(frame->width() > 0 && frame->height() > 0)) return std::nullopt;
    return frame;
}

QRect toOuterQRect(const Rect& r) {
    const int left = int(std::floor(r.minX())), top = int(std::floor(r.minY()));
    return QRect(left, top, int(std::ceil(r.maxX())) - left, int(std::ceil(r.maxY())) - top);
}

Qt::WindowFlags panelFlags(PanelKind kind) {
    const Qt::WindowFlags base = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    switch (kind) {
        case PanelKind::showOnly:
            return base | Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                   Qt::WindowDoesNotAcceptFocus;
        case PanelKind::clickCatching: return base | Qt::X11BypassWindowManagerHint;
        case PanelKind::floating: return base | Qt::WindowDoesNotAcceptFocus;
    }
    return base;
}

void preparePanel(QWidget& panel, PanelKind kind) {
    panel.setWindowFlags(panelFlags(kind));
    panel.setAttribute(Qt::WA_TranslucentBackground);
    panel.setAttribute(Qt::WA_QuitOnClose, false);
    panel.setAttribute(Qt::WA_DeleteOnClose, false);
    if (kind != PanelKind::clickCatching) panel.setAttribute(Qt::WA_ShowWithoutActivating);
}

}  // namespace zelvo::overlays
