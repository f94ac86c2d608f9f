#pragma once
// The calling thread's share of the processors beside the other threads of the process. Thread: any.

namespace zelvo {

// Raises the calling thread's nice value by `steps` (at most to 19); threads it starts afterwards
// inherit it. A failure leaves it as it was.
void lowerCallingThreadPriority(int steps);

}  // namespace zelvo
