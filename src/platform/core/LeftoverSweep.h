#pragma once
// What killed saves and exports leave behind (staging folders, partial files, intermediate movies)
// and its removal, by exact name, in one folder at a time. A running save or export holds a lock on
// its own temporary entry for as long as it lives, and a sweep takes that lock before it removes
// anything, so a live entry, in this process or another, is never touched. Usable on any thread.

#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace zelvo {

enum class LeftoverKind {
    file,    // a regular file
    folder,  // a folder, removed with all it holds
};

// Names of one kind of leftover; `matches` sees the entry's name only.
struct LeftoverPattern {
    LeftoverKind kind;
    bool (*matches)(std::string_view name);
};

// True when `name` is exactly `prefix`, the text of a UUID (either case) and `suffix`.
bool isNameWithUuid(std::string_view name, std::string_view prefix, std::string_view suffix);

// Removes each entry directly in `folder` whose name one of `patterns` matches and that is of that
// pattern's kind (a symlink never is: it is left as it is), belongs to the current user and is not
// held by a live save or export. A folder is emptied through descriptors, without following a
// symlink or entering another file system. What cannot be removed stays. Returns how many entries
// went.
int removeLeftovers(const std::filesystem::path& folder, std::initializer_list<LeftoverPattern> patterns);

// The same for the one entry `name` in `folder`; true when it went.
bool removeLeftoverNamed(const std::filesystem::path& folder, std::string_view name,
                         std::initializer_list<LeftoverPattern> patterns);

// Holds the temporary entry just made at `path` and open as `fd` (a file or a folder) for as long
// as that descriptor stays open, so that no sweep removes it. False when a sweep got to it first:
// the caller closes `fd` and makes another.
bool holdTemporaryEntry(const std::filesystem::path& path, int fd);

// Removes the folder at `path` and all it holds, without following symlinks; the folders above it
// are taken as they are. False when something stayed.
bool removeFolderTree(const std::filesystem::path& path);

}  // namespace zelvo
