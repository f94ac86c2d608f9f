#pragma once
// Work split over the cores by rows, for drawing code outside this folder too. Thread: any.

#include <functional>

namespace zelvo::pixels {

// Runs `rows(begin, end)` over [0, count) in parallel stripes when the work is large enough to pay
// for the threads. Each row is computed from its inputs alone, so the result does not depend on how
// the rows are split.
void parallelRows(int count, long pixelsPerRow, const std::function<void(int, int)>& rows);

}  // namespace zelvo::pixels
