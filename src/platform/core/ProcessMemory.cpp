#include "platform/core/ProcessMemory.h"

#include <malloc.h>

namespace zelvo {

void tuneProcessMemory() {
    // Fixing either value turns glibc's sliding thresholds off.
    mallopt(M_MMAP_THRESHOLD, 2 << 20);
    // Freed heap memory up to this much stays mapped, so a frame's worth of small blocks freed and
    // taken again does not fault in fresh pages.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

}  // namespace zelvo
