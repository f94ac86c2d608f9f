#pragma once
// Collects every log line while it lives, in place of standard error and the journal.
// Lines may arrive from any thread.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo::testing {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace zelvo::testing
