#include "app/SettingsFileWatch.h"

#include "platform/core/Log.h"
#include "platform/core/PrivateFolders.h"

#include <QtCore/QFileInfo>

namespace zelvo {

SettingsFileWatch::SettingsFileWatch(const std::filesystem::path& file, QObject* parent)
    : QObject(parent),
      file_(QString::fromStdString(file.string())),
      folder_(QString::fromStdString(file.parent_path().string())) {
    try {
        if (!file.parent_path().empty()) ensurePrivateFolder(file.parent_path());
    } catch (const std::exception& error) {
        log("[Settings] Not watching ", file.string(), ": ", error.what());
        return;
    }
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        rewatch();
        emit changed();
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        rewatch();
        emit changed();
    });
    rewatch();
}

void SettingsFileWatch::rewatch() {
    if (!watcher_.directories().contains(folder_)) watcher_.addPath(folder_);
    // A replaced file drops out of the watch; the new one is taken up again.
    if (!watcher_.files().contains(file_) && QFileInfo::exists(file_)) watcher_.addPath(file_);
}

}  // namespace zelvo
