#pragma once
// Errors of the movie and GIF writers: one domain, one code per kind of failure, a sentence a user can read.

#include "platform/core/Error.h"

#include <memory>
#include <string>

namespace zelvo {

inline constexpr const char* kWriterErrorDomain = "Zelvo.WriterError";

enum class WriterErrorCode : int {
    InvalidSettings = 1,
    CannotCreateFile = 2,
    EncoderUnavailable = 3,
    EncodeFailed = 4,
    WriteFailed = 5,
    Cancelled = 6,
};

Error writerError(WriterErrorCode code, std::string description,
                  std::shared_ptr<const Error> underlying = nullptr);

// The system's own error number under a writer's error, such as ENOSPC for a full disk.
inline constexpr const char* kSystemErrorDomain = "POSIX";

// The error, or one beneath it, is the file system's "no space left".
bool isDiskFull(const Error& error);

}  // namespace zelvo
