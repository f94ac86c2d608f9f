#pragma once
// The switch for the program's diagnostic text files: the user-defaults bool "zelvoDiagnostics"
// (false when absent), read once on first use and kept, so a change takes effect at the next
// launch. Usable from any thread.

#include <mutex>

namespace zelvo {

class UserDefaults;

class RecordingDiagnostics {
public:
    static constexpr const char* kKey = "zelvoDiagnostics";

    // Reads `defaults` on the first isEnabled() call; `defaults` must outlive this object.
    explicit RecordingDiagnostics(const UserDefaults& defaults);
    bool isEnabled() const;

private:
    const UserDefaults& defaults_;
    mutable std::once_flag once_;
    mutable bool enabled_ = false;
};

}  // namespace zelvo
