#pragma once
// The clock and order statistics the benchmarks share.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace zelvo::bench {

inline double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The value at `fraction` (0.5 the median) of the sorted values, 0 for none.
inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * double(values.size() - 1) + 0.5))];
}

// Seconds each of `steps` calls of `step` took.
inline std::vector<double> timed(int steps, const std::function<void(int)>& step) {
    std::vector<double> seconds;
    seconds.reserve(static_cast<std::size_t>(std::max(steps, 0)));
    for (int i = 0; i < steps; ++i) {
        const double start = now();
        step(i);
        seconds.push_back(now() - start);
    }
    return seconds;
}

}  // namespace zelvo::bench
