#include "platform/cloud/VersionNumber.h"

#include <charconv>

namespace zelvo {

std::vector<std::int64_t> versionNumbers(std::string_view version) {
    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    while (start <= version.size()) {
        const std::size_t end = std::min(version.find('.', start), version.size());
        std::string_view piece = version.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        if (piece.front() == '+') piece.remove_prefix(1);
        std::int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // No leading integer, or one out of range, counts as 0 and keeps its place.
        numbers.push_back(ec == std::errc() && ptr != piece.data() ? value : 0);
    }
    return numbers;
}

bool compareSemver(std::string_view first, std::string_view second) {
    const std::vector<std::int64_t> a = versionNumbers(first);
    const std::vector<std::int64_t> b = versionNumbers(second);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::int64_t x = i < a.size() ? a[i] : 0;
        const std::int64_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y;
    }
    return false;
}

}  // namespace zelvo
