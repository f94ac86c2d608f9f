#pragma once
// Shows a file in the file manager with the file selected (org.freedesktop.FileManager1 ShowItems
// on the session bus); where no file manager answers, opens the file's folder through the desktop's
// handler instead. Never waits for either. Main thread.

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>

#include <filesystem>
#include <functional>

namespace zelvo {

class FileReveal : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.FileManager1";
    static constexpr const char* kPath = "/org/freedesktop/FileManager1";

    explicit FileReveal(QObject* parent = nullptr);
    // `openFolder` opens a folder's URL (QDesktopServices::openUrl unless a test watches).
    FileReveal(QDBusConnection bus, std::function<bool(const QUrl&)> openFolder, QObject* parent = nullptr);

    void reveal(const std::filesystem::path& file);

signals:
    // How the file was shown: true through the file manager, false through the folder.
    void revealed(bool selected);

private:
    void openFolderOf(const std::filesystem::path& file);

    QDBusConnection bus_;
    std::function<bool(const QUrl&)> openFolder_;
};

}  // namespace zelvo
