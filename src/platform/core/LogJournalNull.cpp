#include "platform/core/LogJournal.h"

namespace zelvo {

// Built when libsystemd is missing: lines go to standard error only.
void sendToJournal(std::string_view, std::string_view) noexcept {}

}  // namespace zelvo
