#include "platform/core/FileDescriptor.h"

#include <unistd.h>

namespace zelvo {

void FileDescriptor::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

}  // namespace zelvo
