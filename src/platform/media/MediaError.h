#pragma once
// Errors of the media layer: one domain, one code per kind of failure, and a sentence a user can read.

#include "platform/core/Error.h"

#include <memory>
#include <string>

namespace zelvo {

inline constexpr const char* kMediaErrorDomain = "Zelvo.MediaError";

enum class MediaErrorCode : int {
    FileNotFound = 1,
    NotRegularFile = 2,
    FileTooLarge = 3,
    Unreadable = 4,
    UnsupportedFormat = 5,
    DamagedFile = 6,
    ImageTooLarge = 7,
    NoSuchTrack = 8,
    DecodeFailed = 9,
    Cancelled = 10,
    InvalidArgument = 11,
    CutOff = 12,  // the file ends before the data its index promises
};

Error mediaError(MediaErrorCode code, std::string description,
                 std::shared_ptr<const Error> underlying = nullptr);

// True when the error is the media layer's own cancellation.
bool isMediaCancellation(const Error& error);

}  // namespace zelvo
