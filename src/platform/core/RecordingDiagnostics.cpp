#include "platform/core/RecordingDiagnostics.h"

#include "platform/core/UserDefaults.h"

namespace zelvo {

RecordingDiagnostics::RecordingDiagnostics(const UserDefaults& defaults) : defaults_(defaults) {}

bool RecordingDiagnostics::isEnabled() const {
    std::call_once(once_, [this] { enabled_ = defaults_.boolValue(kKey, false); });
    return enabled_;
}

}  // namespace zelvo
