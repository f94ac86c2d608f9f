#include "platform/core/LogJournal.h"

#include <sys/uio.h>
#include <systemd/sd-journal.h>

#include <string>

namespace zelvo {

// sd_journal_sendv takes the text as it is: no format string ever sees the line.
void sendToJournal(std::string_view line, std::string_view component) noexcept {
    try {
        const std::string message = "MESSAGE=" + std::string(line);
        const std::string componentField = "ZELVO_COMPONENT=" + std::string(component);
        static constexpr char kIdentifier[] = "SYSLOG_IDENTIFIER=zelvo";
        static constexpr char kPriority[] = "PRIORITY=6";
        iovec fields[4] = {
            {const_cast<char*>(message.data()), message.size()},
            {const_cast<char*>(kIdentifier), sizeof kIdentifier - 1},
            {const_cast<char*>(kPriority), sizeof kPriority - 1},
            {const_cast<char*>(componentField.data()), componentField.size()},
        };
        sd_journal_sendv(fields, component.empty() ? 3 : 4);
    } catch (...) {
        // Out of memory while logging: the line is lost, the program goes on.
    }
}

}  // namespace zelvo
