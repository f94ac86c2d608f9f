#pragma once
// What the editor window and the export dialog are given besides the application state: timers,
// the background export, the panel registry and the makers of the canvas and the timeline (a quiet
// placeholder stands in for a part without a maker). Main thread.

#include "editor/kit/PanelRegistry.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace zelvo {

class BackgroundExport;
class EditorState;
class TimerSource;

using EditorPartFactory = std::function<QWidget*(EditorState& editor, QWidget* parent)>;

struct EditorViewParts {
    EditorPartFactory canvas;
    EditorPartFactory timeline;
};

// Shows the "Close Project" alert and runs `confirmed` when the user confirms it. A window-modal
// message box unless a test answers.
using CloseProjectAlert = std::function<void(QWidget* over, std::function<void()> confirmed)>;

struct EditorShellServices {
    TimerSource* timers = nullptr;            // Qt timers when absent
    BackgroundExport* exports = nullptr;      // no export control works without it
    const PanelRegistry* panels = nullptr;    // no panels when absent
    PanelServices panelServices;
    EditorViewParts parts;
    CloseProjectAlert closeProjectAlert;
    // Whether the open project holds work not in its package; none: closing it always asks.
    std::function<bool()> hasUnsavedChanges;
};

}  // namespace zelvo
