#pragma once
// A panel's window that the worker composing the panel's layer draws on itself, so that the
// toolkit's painting (on X11 a clear, a copy and a put of every changed pixel on the main thread)
// is left out of each refresh. Thread: made on the main thread, then used on the worker alone.

#include <QtGui/QImage>
#include <QtGui/QRgb>
#include <QtGui/QRegion>

#include <memory>

class QWidget;

namespace zelvo::overlays {

class LayerSurface {
public:
    virtual ~LayerSurface() = default;
    // Shows `changed` (in the layer's pixels) of `layer` in the window, and returns once the window
    // system has taken them. False when the window can no longer be drawn on this way: the panel
    // then paints as any widget does.
    virtual bool present(const QImage& layer, const QRegion& changed) = 0;
};

// For a shown panel: a surface on its window, or none where only the toolkit can draw on it (any
// window system but X11 with shared memory and a 32-bit true-colour window, as translucent panels
// have).
std::unique_ptr<LayerSurface> makeLayerSurface(QWidget& panel);

// Solid fills of a shown panel's window done by the window system itself, on the toolkit's own
// connection so that they keep their order with the toolkit's painting: where a large part of a
// panel turns one colour, no pixel of it is cleared, painted or sent by the main thread.
// Thread: main thread.
class PanelFill {
public:
    virtual ~PanelFill() = default;
    // Fills `pixels` (the window's device pixels) with a premultiplied ARGB32 pixel.
    virtual void fill(const QRegion& pixels, QRgb premultiplied) = 0;
};

// For a shown panel: its fills, or none where only the toolkit can draw on it (as for
// makeLayerSurface).
std::unique_ptr<PanelFill> makePanelFill(QWidget& panel);

// After the toolkit painted a panel with a surface: returns once the window system has drawn what
// the toolkit sent, so that a present asked for afterwards lands over it rather than under it.
void waitForToolkitDrawing();

}  // namespace zelvo::overlays
