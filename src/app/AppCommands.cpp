#include "app/AppCommands.h"

#include <array>
#include <stdexcept>

namespace zelvo {
namespace {

using Kind = AppPhase::Kind;
using Event = AnalyticsEvent;

constexpr QKeyCombination ctrl(Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); }
constexpr QKeyCombination ctrlShift(Qt::Key key) {
    return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key);
}
constexpr QKeyCombination none() { return QKeyCombination(); }

constexpr std::array<AppMenuSpec, 6> kMenus{{
    {AppMenu::application, "Zelvo"},
    {AppMenu::file, "File"},
    {AppMenu::edit, "Edit"},
    {AppMenu::recording, "Recording"},
    {AppMenu::exportMenu, "Export"},
    {AppMenu::window, "Window"},
}};

// The application menu's hide items have no meaning on a Linux desktop and are left out.
const std::array<AppCommandSpec, 22> kCommands{{
    {AppCommand::about, AppMenu::application, "About Zelvo", none(), {}, {}, false},
    {AppCommand::checkForUpdates, AppMenu::application, "Check for Updates\u2026", none(), {}, {}, false},
    {AppCommand::settings, AppMenu::application, "Settings\u2026", ctrl(Qt::Key_Comma), {}, {}, true},
    {AppCommand::quit, AppMenu::application, "Quit Zelvo", ctrl(Qt::Key_Q), {}, {}, true},
    {AppCommand::openProject,
     AppMenu::file,
     "Open Project\u2026",
     ctrl(Qt::Key_O),
     {},
     Event::projectOpened,
     false},
    {AppCommand::saveProject, AppMenu::file, "Save Project", ctrl(Qt::Key_S), Kind::editing,
     Event::projectSaved, true},
    {AppCommand::saveProjectAs, AppMenu::file, "Save Project As\u2026", ctrlShift(Qt::Key_S), Kind::editing,
     Event::projectSavedAs, false},
    {AppCommand::exportStylePreset,
     AppMenu::file,
     "Export Style Preset\u2026",
     none(),
     Kind::editing,
     {},
     true},
    {AppCommand::importStylePreset, AppMenu::file, "Import Style Preset\u2026", none(), {}, {}, false},
    {AppCommand::undo, AppMenu::edit, "Undo", ctrl(Qt::Key_Z), {}, {}, false},
    {AppCommand::redo, AppMenu::edit, "Redo", ctrlShift(Qt::Key_Z), {}, {}, false},
    {AppCommand::cut, AppMenu::edit, "Cut", ctrl(Qt::Key_X), {}, {}, true},
    {AppCommand::copy, AppMenu::edit, "Copy", ctrl(Qt::Key_C), {}, {}, false},
    {AppCommand::paste, AppMenu::edit, "Paste", ctrl(Qt::Key_V), {}, {}, false},
    {AppCommand::selectAll, AppMenu::edit, "Select All", ctrl(Qt::Key_A), {}, {}, false},
    {AppCommand::startRecording, AppMenu::recording, "Start Recording", ctrlShift(Qt::Key_R), Kind::setup,
     Event::recordingStarted, false},
    {AppCommand::stopRecording, AppMenu::recording, "Stop Recording", ctrl(Qt::Key_Period), Kind::recording,
     Event::recordingStopped, false},
    {AppCommand::recordFullDisplay, AppMenu::recording, "Record Full Display", ctrlShift(Qt::Key_1),
     Kind::setup, Event::shortcutRecordFullDisplay, true},
    {AppCommand::recordZelvoWindow, AppMenu::recording, "Record Zelvo Window", ctrlShift(Qt::Key_2),
     Kind::setup, Event::selfRecordStarted, false},
    {AppCommand::exportMovie,
     AppMenu::exportMenu,
     "Export\u2026",
     ctrlShift(Qt::Key_E),
     Kind::editing,
     {},
     false},
    {AppCommand::minimize, AppMenu::window, "Minimize", ctrl(Qt::Key_M), {}, {}, false},
    {AppCommand::zoom, AppMenu::window, "Maximize", none(), {}, {}, false},
}};

}  // namespace

std::span<const AppMenuSpec> appMenus() { return kMenus; }
std::span<const AppCommandSpec> appCommands() { return kCommands; }

const AppCommandSpec& commandSpec(AppCommand command) {
    for (const AppCommandSpec& spec : kCommands) {
        if (spec.command == command) return spec;
    }
    throw std::logic_error("command missing from the menu table");
}

bool isCommandEnabled(AppCommand command, const AppPhase& phase) {
    const AppCommandSpec& spec = commandSpec(command);
    return !spec.enabledIn || *spec.enabledIn == phase.kind;
}

}  // namespace zelvo
