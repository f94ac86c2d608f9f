#pragma once

namespace zelvo {

// Called once at the start of main, before any thread. Large blocks (encoder and decoder frames)
// then always come straight from the kernel: glibc would otherwise raise its threshold after the
// first large free and serve them from the heap in small pages, where an encoder's advice to use
// huge pages cannot take hold and every 4 KB of a new frame faults on its own.
void tuneProcessMemory();

}  // namespace zelvo
