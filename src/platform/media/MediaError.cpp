#include "platform/media/MediaError.h"

namespace zelvo {

Error mediaError(MediaErrorCode code, std::string description, std::shared_ptr<const Error> underlying) {
    return Error(kMediaErrorDomain, static_cast<int>(code), std::move(description), std::move(underlying));
}

bool isMediaCancellation(const Error& error) {
    return error.domain() == kMediaErrorDomain && error.code() == static_cast<int>(MediaErrorCode::Cancelled);
}

}  // namespace zelvo
