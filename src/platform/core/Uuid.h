#pragma once
// A 128-bit identifier. Text form: 8-4-4-4-12 hexadecimal digits, written in upper case, read in
// either case.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default;  // the nil identifier
    explicit constexpr Uuid(const Bytes& bytes) : bytes_(bytes) {}

    // Random, version 4 (RFC 4122 variant), from the kernel's random source.
    static Uuid random();
    // Strictly 36 characters with hyphens at 8, 13, 18 and 23; nothing else is accepted.
    static std::optional<Uuid> fromString(std::string_view text);

    std::string toString() const;
    bool isNil() const { return bytes_ == Bytes{}; }
    const Bytes& bytes() const { return bytes_; }

    auto operator<=>(const Uuid&) const = default;

private:
    Bytes bytes_{};
};

}  // namespace zelvo

template <>
struct std::hash<zelvo::Uuid> {
    std::size_t operator()(const zelvo::Uuid& id) const noexcept {
        std::size_t h = 1469598103934665603ull;
        for (std::uint8_t b : id.bytes()) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
