#include "transcription/RecognitionThreads.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelvo {

void lowerRecognitionThreadPriority() {
    // On Linux a thread id names one thread to setpriority, unlike POSIX's whole process.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    if (::getpriority(PRIO_PROCESS, tid) < kRecognitionNiceness)
        (void)::setpriority(PRIO_PROCESS, tid, kRecognitionNiceness);
}

}  // namespace zelvo
