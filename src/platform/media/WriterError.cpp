#include "platform/media/WriterError.h"

#include <cerrno>

namespace zelvo {

Error writerError(WriterErrorCode code, std::string description, std::shared_ptr<const Error> underlying) {
    return Error(kWriterErrorDomain, static_cast<int>(code), std::move(description), std::move(underlying));
}

bool isDiskFull(const Error& error) {
    for (const Error* e = &error; e != nullptr; e = e->underlying().get())
        if (e->domain() == kSystemErrorDomain && e->code() == ENOSPC) return true;
    return false;
}

}  // namespace zelvo
