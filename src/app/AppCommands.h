#pragma once
// The main menu as one table: every item with its menu, title, key equivalent (the other
// platform's Command key is Ctrl), the phase that enables it, and the usage event it sends before
// its action. Items with a phase are disabled in every other phase; the rest are always enabled.
// Thread: main thread (plain tables and functions).

#include "accounts/AnalyticsEvent.h"
#include "state/AppPhase.h"

#include <QtGui/QKeySequence>

#include <optional>
#include <span>

namespace zelvo {

enum class AppMenu { application, file, edit, recording, exportMenu, window };

enum class AppCommand {
    about,
    checkForUpdates,
    settings,
    quit,
    openProject,
    saveProject,
    saveProjectAs,
    exportStylePreset,
    importStylePreset,
    undo,
    redo,
    cut,
    copy,
    paste,
    selectAll,
    startRecording,
    stopRecording,
    recordFullDisplay,
    recordZelvoWindow,
    exportMovie,
    minimize,
    zoom,
};

struct AppCommandSpec {
    AppCommand command;
    AppMenu menu;
    const char* title;
    QKeyCombination key;  // QKeyCombination() when the item has none
    std::optional<AppPhase::Kind> enabledIn;
    std::optional<AnalyticsEvent> event;
    bool separatorBefore = false;
};

struct AppMenuSpec {
    AppMenu menu;
    const char* title;
};

// The menus in their order, and every item in menu order.
std::span<const AppMenuSpec> appMenus();
std::span<const AppCommandSpec> appCommands();
const AppCommandSpec& commandSpec(AppCommand command);

// Whether `command` may run in `phase`.
bool isCommandEnabled(AppCommand command, const AppPhase& phase);

}  // namespace zelvo
