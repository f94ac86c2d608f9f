#include "platform/media/WriterError.h"

namespace zelvo {

Error writerError(WriterErrorCode code, std::string description, std::shared_ptr<const Error> underlying) {
    return Error(kWriterErrorDomain, static_cast<int>(code), std::move(description), std::move(underlying));
}

}  // namespace zelvo
