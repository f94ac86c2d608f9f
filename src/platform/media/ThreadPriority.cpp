#include "platform/media/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zelvo {

void lowerCallingThreadPriority(int steps) {
    if (steps <= 0) return;
    errno = 0;
    // On Linux a thread id names one thread to the priority calls, not the whole process.
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (current == -1 && errno != 0) return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), std::min(current + steps, 19));
}

}  // namespace zelvo
