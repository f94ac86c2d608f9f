#pragma once
// What the layer inspectors share: a stepped slider row bound to one field, a binding to a part of
// the inspected layer that may be absent (an effect by id, the radius of a rounded mask), and the
// small captions and headers they lay out with. Main thread.

#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelLayout.h"
#include "editor/kit/PanelBindings.h"

#include <QtWidgets/QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace zelvo {

namespace controls {
class ValueSlider;
}

// One slider row: its label, range, step and readout format; a display scale prints the value
// times it (percentages stored 0 to 1).
struct StepRowSpec {
    const char* label;
    double lower;
    double upper;
    double step;
    const char* format;
    std::optional<double> displayScale = std::nullopt;
};

// An InspectorRow holding a ValueSlider bound to `binding` through `bindings`.
QWidget* stepRow(const StepRowSpec& spec, PanelBindings& bindings, const Binding<double>& binding, QWidget* parent);
controls::ValueSlider* stepSliderOf(QWidget* row);

// A part of the layer `layerID` that may be absent: `get` gives none when it is (the effect has
// gone, the mask is another case), and then a write changes nothing and takes no undo step. `set`
// changes the layer and says whether it did.
template <class P>
Binding<P> layerPart(EditorState& editor, const Uuid& layerID, std::function<std::optional<P>(const VideoLayer&)> get,
                     std::function<bool(VideoLayer&, const P&)> set) {
    const Binding<VideoLayer> whole = bind::layer(editor, layerID);
    return Binding<P>(
        editor,
        [whole, get](const EditorState&) -> std::optional<P> {
            const std::optional<VideoLayer> layer = whole.read();
            if (!layer) return std::nullopt;
            return get(*layer);
        },
        [layerID, set](EditorState& e, const P& value) {
            std::vector<VideoLayer> layers = e.layers();
            for (VideoLayer& layer : layers)
                if (layer.id == layerID) {
                    if (set(layer, value)) e.setLayers(std::move(layers));
                    return;
                }
        },
        whole.notices());
}

// The column an inspector stacks its parts in, edge to edge.
QVBoxLayout* inspectorColumn(QWidget* view, int spacing);
// A caption under a control: caption2, the tertiary text colour.
QLabel* footnoteLabel(const QString& text, QWidget* parent);
// A picture file from outside as bytes to keep: read with a cap of `maxFileBytes`, decoded within
// the image limits, shrunk to at most `maxSide` on its longer side, as PNG. Throws zelvo::Error of
// `domain` with the reason in the program's words. Any thread.
Data downscaledPictureBytes(const std::filesystem::path& file, std::uint64_t maxFileBytes, int maxSide,
                            const char* domain);

using controls::setTextColor;

// The accent the inspectors tint with.
QColor inspectorAccent(const QWidget* widget);

}  // namespace zelvo
