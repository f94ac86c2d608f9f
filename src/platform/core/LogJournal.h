#pragma once
// The journal side of logging: the systemd backend or a null one, chosen in CMake.

#include <string_view>

namespace zelvo {

// Sends one line with SYSLOG_IDENTIFIER=zelvo and, when present, ZELVO_COMPONENT. Never throws;
// a missing journal is not an error.
void sendToJournal(std::string_view line, std::string_view component) noexcept;

}  // namespace zelvo
