#pragma once
// A journal, in the program's state folder, of the temporary entries (staging packages, partial
// files) that saves and exports are writing, wherever those are: a run killed mid-write leaves its
// record there, and the next launch removes what it names even when nothing writes into that folder
// again. A run holds a lock on its record for as long as the write lives, so a launch never takes
// what a running copy still writes. Usable on any thread.

#include <filesystem>
#include <initializer_list>

#include "platform/core/FileDescriptor.h"
#include "platform/core/LeftoverSweep.h"

namespace zelvo {

class WriteJournal {
public:
    // Where this process records its writes from now on; empty (the default) records nothing.
    static void setFolder(std::filesystem::path folder);

    // The record of one temporary entry; removed when this goes.
    class Entry {
    public:
        Entry() = default;
        Entry(Entry&&) noexcept = default;
        Entry& operator=(Entry&& other) noexcept;
        ~Entry() { reset(); }
        void reset() noexcept;

    private:
        friend class WriteJournal;
        Entry(std::filesystem::path path, FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}
        std::filesystem::path path_;
        FileDescriptor fd_;
    };

    // Records `path`, an entry just made and held against sweeps. A journal that cannot be written
    // is logged and records nothing: the write goes on as it would without one.
    static Entry record(const std::filesystem::path& path);
};

// For each record in the journal `folder` that no running process holds: removes the entry it
// names, only when that is an absolute path whose name one of `patterns` matches (of that kind,
// ours, not a symlink, not held by a live run), then the record. Nothing else is ever removed: the
// journal is read as outside input. Returns how many leftovers went.
int removeJournaledLeftovers(const std::filesystem::path& folder, std::initializer_list<LeftoverPattern> patterns);

}  // namespace zelvo
