#include "platform/core/XdgFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zelvo {
namespace {

struct XdgEntry {
    XdgFolder folder;
    const char* variable;
    const char* homeDefault;
};

constexpr XdgEntry kEntries[] = {
    {XdgFolder::config, "XDG_CONFIG_HOME", ".config"},
    {XdgFolder::data, "XDG_DATA_HOME", ".local/share"},
    {XdgFolder::cache, "XDG_CACHE_HOME", ".cache"},
    {XdgFolder::state, "XDG_STATE_HOME", ".local/state"},
};

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); isAbsolute(home)) return home;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        isAbsolute(found->pw_dir))
        return found->pw_dir;
    return "/";
}

}  // namespace

std::filesystem::path xdgFolder(XdgFolder folder) {
    for (const XdgEntry& entry : kEntries) {
        if (entry.folder != folder) continue;
        if (const char* value = std::getenv(entry.variable); isAbsolute(value)) return value;
        return homeFolder() / entry.homeDefault;
    }
    return homeFolder();
}

}  // namespace zelvo
