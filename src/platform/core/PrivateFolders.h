#pragma once
// The user's private folders: temporary files, the takes (recording session folders, kept where
// a cache cleaner does not look), application support and logs. Each is made on first use with mode 0700 and checked on every
// use: a folder that is a symlink, not a folder or owned by someone else is refused with an Error.
// Files inside are made with mode 0600 and opened with O_NOFOLLOW | O_CLOEXEC.
// Usable on any thread.

#include "platform/core/Error.h"
#include "platform/core/FileDescriptor.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

inline constexpr const char* kPrivateFolderErrorDomain = "Zelvo.PrivateFolderError";

enum class PrivateFolderErrorCode : int {
    InvalidName = 1,    // not one plain path component
    NotPrivate = 2,     // a symlink, or not a folder / regular file
    ForeignOwner = 3,   // owned by another user
    SystemFailure = 4,  // the file system refused; the underlying error carries errno
};

// Where the folders are. Tests point them at a temporary folder.
struct PrivateFolderRoots {
    std::filesystem::path temporary;           // $XDG_CACHE_HOME/zelvo/tmp (on disk: recordings are large)
    std::filesystem::path applicationSupport;  // $XDG_DATA_HOME/zelvo
    std::filesystem::path logs;                // $XDG_STATE_HOME/zelvo/logs
    // $XDG_STATE_HOME/zelvo/takes: a take in progress, or one a crash cut short, is the user's work,
    // not a cache. Older versions kept takes in `temporary`; none means `temporary` here too.
    std::filesystem::path takes = {};

    static PrivateFolderRoots fromEnvironment();
};

enum class PrivateFileMode {
    createNew,  // fails when the file exists
    replace,    // creates or truncates
    append,     // creates or appends
    read,
};

struct PrivateFile {
    std::filesystem::path path;
    FileDescriptor fd;
};

// Makes `folder` (and missing parents) with mode 0700 when absent, then checks it; a private folder
// of ours that has grown group or other bits is set back to 0700. Returns `folder`.
std::filesystem::path ensurePrivateFolder(const std::filesystem::path& folder);

// A new folder `name` inside the private folder `parent`; fails when it exists.
std::filesystem::path createPrivateFolder(const std::filesystem::path& parent, std::string_view name);

// `name` inside the private folder `parent`; refuses symlinks and files that are not ours.
FileDescriptor openPrivateFile(const std::filesystem::path& parent, std::string_view name,
                               PrivateFileMode mode);

// A new file or folder prefix + 12 random hex digits + suffix inside the private folder `parent`.
PrivateFile createUniquePrivateFile(const std::filesystem::path& parent, std::string_view prefix,
                                    std::string_view suffix = {});
std::filesystem::path createUniquePrivateFolder(const std::filesystem::path& parent, std::string_view prefix);

class PrivateFolders {
public:
    explicit PrivateFolders(PrivateFolderRoots roots);
    // Over PrivateFolderRoots::fromEnvironment(), read once.
    static const PrivateFolders& standard();

    const PrivateFolderRoots& roots() const { return roots_; }

    // Each ensures its folder (see ensurePrivateFolder) and returns it; throws Error.
    std::filesystem::path temporary() const { return ensurePrivateFolder(roots_.temporary); }
    std::filesystem::path applicationSupport() const {
        return ensurePrivateFolder(roots_.applicationSupport);
    }
    std::filesystem::path logs() const { return ensurePrivateFolder(roots_.logs); }
    std::filesystem::path takes() const {
        return ensurePrivateFolder(roots_.takes.empty() ? roots_.temporary : roots_.takes);
    }
    // Where takes may have been left, newest place first (one entry when both are the same).
    std::vector<std::filesystem::path> takeFolders() const;

    PrivateFile createTemporaryFile(std::string_view prefix, std::string_view suffix = {}) const {
        return createUniquePrivateFile(temporary(), prefix, suffix);
    }
    std::filesystem::path createTemporaryFolder(std::string_view prefix) const {
        return createUniquePrivateFolder(temporary(), prefix);
    }

private:
    PrivateFolderRoots roots_;
};

}  // namespace zelvo
