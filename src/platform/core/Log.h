#pragma once
// One logging function for the whole program. A line carries its component prefix in its text
// ("[RC] Started", "[ExportService] ..."); it goes to standard error and the systemd journal.
// Callable from any thread. Never pass secrets (tokens, keys, passwords) into a log line.

#include <charconv>
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace zelvo {

void log(std::string_view line);

namespace detail {

template <typename T>
concept HasToString = requires(const T& v) {
    { v.toString() } -> std::convertible_to<std::string>;
};

template <typename T>
void appendLogPart(std::string& out, const T& part) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        out += std::string_view(part);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += part ? "true" : "false";
    } else if constexpr (std::is_same_v<T, char>) {
        out += part;
    } else if constexpr (std::is_arithmetic_v<T>) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, part);
        out.append(buffer, result.ptr);
    } else if constexpr (std::is_enum_v<T>) {
        appendLogPart(out, static_cast<std::underlying_type_t<T>>(part));
    } else {
        static_assert(HasToString<T>, "a log part must be text, a number, a bool or have toString()");
        out += part.toString();
    }
}

}  // namespace detail

// Joins text, numbers (shortest exact form), bools and values with toString() into one line.
template <typename... Parts>
std::string logText(const Parts&... parts) {
    std::string out;
    (detail::appendLogPart(out, parts), ...);
    return out;
}

// log("[RC] Started ", count, " streams"): the parts are joined as logText joins them.
template <typename First, typename Second, typename... Rest>
void log(const First& first, const Second& second, const Rest&... rest) {
    log(std::string_view(logText(first, second, rest...)));
}

// The component between the leading brackets ("RC" for "[RC] Started"), empty when there is none.
std::string_view logComponent(std::string_view line);

// Replaces the standard error and journal outputs, for tests; an empty sink restores them. The
// sink is called with the logging lock held, one line at a time, so it must not log itself.
using LogSink = std::function<void(std::string_view line)>;
void setLogSink(LogSink sink);

}  // namespace zelvo
