#include "platform/core/Log.h"

#include "platform/core/LogJournal.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace zelvo {
namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

// One write per line so lines of different processes sharing the terminal do not interleave.
void writeToStandardError(std::string_view line) {
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string_view logComponent(std::string_view line) {
    if (line.empty() || line.front() != '[') return {};
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos || close == 1) return {};
    const std::string_view name = line.substr(1, close - 1);
    if (name.find_first_of("[\n") != std::string_view::npos) return {};
    return name;
}

void log(std::string_view line) {
    std::lock_guard lock(logMutex());
    if (const LogSink& sink = currentSink()) {
        sink(line);
        return;
    }
    writeToStandardError(line);
    sendToJournal(line, logComponent(line));
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(logMutex());
    currentSink() = std::move(sink);
}

}  // namespace zelvo
