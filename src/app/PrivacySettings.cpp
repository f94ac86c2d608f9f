#include "app/PrivacySettings.h"

#include "platform/core/Log.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <array>

namespace zelvo {
namespace {

struct PageEntry {
    const char* desktop;  // an entry of XDG_CURRENT_DESKTOP
    PrivacyPage page;
    const char* program;
    std::array<const char*, 2> arguments;  // null-terminated
};

constexpr std::array<PageEntry, 7> kPages{{
    {"GNOME", PrivacyPage::camera, "gnome-control-center", {"camera", nullptr}},
    {"GNOME", PrivacyPage::microphone, "gnome-control-center", {"microphone", nullptr}},
    {"Unity", PrivacyPage::microphone, "gnome-control-center", {"sound", nullptr}},
    {"KDE", PrivacyPage::microphone, "systemsettings", {"kcm_pulseaudio", nullptr}},
    {"XFCE", PrivacyPage::microphone, "pavucontrol", {"--tab=4", nullptr}},
    {"MATE", PrivacyPage::microphone, "mate-volume-control", {"--page=input", nullptr}},
    {"LXQt", PrivacyPage::microphone, "pavucontrol-qt", {"--tab=4", nullptr}},
}};

}  // namespace

std::optional<SettingsCommand> privacySettingsCommand(PrivacyPage page, const QString& currentDesktop) {
    const QStringList desktops = currentDesktop.split(u':', Qt::SkipEmptyParts);
    for (const QString& desktop : desktops) {
        for (const PageEntry& entry : kPages) {
            if (entry.page != page || desktop.compare(QLatin1String(entry.desktop), Qt::CaseInsensitive) != 0)
                continue;
            SettingsCommand command{QString::fromLatin1(entry.program), {}};
            for (const char* argument : entry.arguments) {
                if (argument != nullptr) command.arguments.push_back(QString::fromLatin1(argument));
            }
            return command;
        }
    }
    return std::nullopt;
}

PrivacySettings::PrivacySettings(QString currentDesktop, Launcher launch, Installed installed)
    : currentDesktop_(std::move(currentDesktop)),
      launch_(std::move(launch)),
      installed_(std::move(installed)) {
    if (!launch_) {
        launch_ = [](const SettingsCommand& command) {
            return QProcess::startDetached(command.program, command.arguments);
        };
    }
    if (!installed_) {
        installed_ = [](const QString& program) {
            return !QStandardPaths::findExecutable(program).isEmpty();
        };
    }
}

PrivacySettings PrivacySettings::fromEnvironment() {
    return PrivacySettings(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

bool PrivacySettings::hasPage(PrivacyPage page) const {
    const std::optional<SettingsCommand> command = privacySettingsCommand(page, currentDesktop_);
    return command && installed_(command->program);
}

bool PrivacySettings::open(PrivacyPage page) const {
    const std::optional<SettingsCommand> command = privacySettingsCommand(page, currentDesktop_);
    if (!command || !installed_(command->program)) return false;
    const bool started = launch_(*command);
    if (!started) log("[App] Could not start ", command->program.toStdString());
    return started;
}

}  // namespace zelvo
