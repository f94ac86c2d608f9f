#pragma once
// A file the user asked for, written under a temporary name beside its destination and renamed into
// place only once complete, so a failure or a cancel leaves an existing file as it was. FFmpeg writes
// it through our own I/O callbacks on the descriptor, never by name. Private to platform/media sources
// (includes FFmpeg). One owner thread at a time.

#include "platform/core/Error.h"
#include "platform/media/FFmpegHandles.h"
#include "platform/media/FolderSpaceLimit.h"
#include "platform/media/WriterError.h"

#include <filesystem>

namespace zelvo {

// An output AVFormatContext whose I/O belongs to a PartialFile.
struct OutputContextDeleter {
    void operator()(AVFormatContext* p) const { avformat_free_context(p); }
};
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextDeleter>;

// A writer error carrying FFmpeg's reason; a full disk says so in plain words.
Error ffmpegWriterError(WriterErrorCode code, const std::string& what, int averror);

class PartialFile {
public:
    // What the next launch does with the file if this run is killed before it is committed:
    // removes it (a file of no use half-written), or leaves it to the owner that finds it again (a
    // take's crash-safe movie, restored from its take's folder).
    enum class IfKilled { remove, keep };

    // Creates ".<name>.XXXXXX.part" beside `destination`, exclusively (never through a symbolic
    // link), after removing the partial files that killed runs left there; this one is held against
    // such sweeps while it lives. Throws zelvo::Error (Zelvo.WriterError CannotCreateFile).
    static PartialFile create(const std::filesystem::path& destination, IfKilled ifKilled = IfKilled::remove);

    PartialFile(PartialFile&& other) noexcept;
    PartialFile& operator=(PartialFile&& other) noexcept;
    ~PartialFile();  // discards an uncommitted file

    const std::filesystem::path& destination() const;
    const std::filesystem::path& temporaryPath() const;

    // A seekable FFmpeg I/O context over the descriptor, owned by this object. A failed write
    // reports AVERROR(errno), so a full disk surfaces as ENOSPC.
    AVIOContext* io();

    // Flushes FFmpeg's buffer, syncs the data, gives the file the usual permissions and renames it
    // over the destination. Throws zelvo::Error (Zelvo.WriterError WriteFailed); the temporary
    // file is removed then.
    void commit();
    // Removes the temporary file; idempotent.
    void discard() noexcept;

    // Everything written so far ends a whole fragment of a crash-safe movie: a failure later
    // keeps the file up to here. Flushes FFmpeg's buffer; returns the bytes that are whole.
    std::uint64_t markWhole();
    // After a failure: cuts the file back to its last whole fragment and renames it over the
    // destination with a finished file's permissions, when more than `beyond` bytes are whole;
    // otherwise, or when that fails, the temporary file is removed. True when kept.
    bool keepWhole(std::uint64_t beyond) noexcept;

    struct State;  // defined in the source only

private:
    explicit PartialFile(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

}  // namespace zelvo
