#pragma once
// The desktop's own settings page for a permission, where the desktop has one: GNOME's camera and
// microphone panels, Plasma's and the other desktops' sound settings for the microphone. An X11
// session has no page for screen capture. Thread: main thread.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace zelvo {

enum class PrivacyPage { screenCapture, camera, microphone };

struct SettingsCommand {
    QString program;
    QStringList arguments;
    bool operator==(const SettingsCommand&) const = default;
};

// The command of `page` on the desktop named by XDG_CURRENT_DESKTOP (a colon-separated list); none
// when that desktop has no such page.
std::optional<SettingsCommand> privacySettingsCommand(PrivacyPage page, const QString& currentDesktop);

class PrivacySettings {
public:
    // Starts a program detached; false when it could not be started.
    using Launcher = std::function<bool(const SettingsCommand&)>;
    // Whether a program is installed.
    using Installed = std::function<bool(const QString& program)>;

    PrivacySettings(QString currentDesktop, Launcher launch = {}, Installed installed = {});
    // XDG_CURRENT_DESKTOP, QProcess and the PATH.
    static PrivacySettings fromEnvironment();

    // Whether `page` exists here.
    bool hasPage(PrivacyPage page) const;
    // Opens the page when it exists and returns whether it was started; nobody waits for it.
    bool open(PrivacyPage page) const;

private:
    QString currentDesktop_;
    Launcher launch_;
    Installed installed_;
};

}  // namespace zelvo
