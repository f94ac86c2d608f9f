#pragma once
// Tells when the user-defaults file has been written, by this process or another, so that what
// follows a stored setting (the tray icon) can read it again. The settings file is replaced whole on
// each write, so its folder is watched too. Thread: main thread.

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <filesystem>

namespace zelvo {

class SettingsFileWatch final : public QObject {
    Q_OBJECT
public:
    // Makes the file's folder (private) when it does not exist yet; without it nothing is watched.
    explicit SettingsFileWatch(const std::filesystem::path& file, QObject* parent = nullptr);

signals:
    void changed();

private:
    void rewatch();

    QString file_;
    QString folder_;
    QFileSystemWatcher watcher_;
};

}  // namespace zelvo
