#pragma once
// Recognition runs below the capture and encoding threads: a recognition thread lowers its own
// scheduling priority so the recording never waits for it. Thread: the calling thread.

namespace zelvo {

inline constexpr int kRecognitionNiceness = 10;
inline constexpr int kMaxRecognitionThreads = 2;

// Lowers the calling thread (only it) to `kRecognitionNiceness`; a refusal is ignored.
void lowerRecognitionThreadPriority();

}  // namespace zelvo
