#include "model/DiagnosticsLog.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/RecordingDiagnostics.h"

namespace zelvo {
namespace {

constexpr const char* kDomain = "Zelvo.DiagnosticsLogError";

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values past U+10FFFF.
bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::mutex& appendMutex() {
    static std::mutex mutex;
    return mutex;
}

void append(std::string_view text, const std::filesystem::path& file) {
    if (!isUtf8(text)) throw Error(kDomain, 1, "The text for “" + file.string() + "” is no UTF-8.");

    std::lock_guard lock(appendMutex());
    const FileDescriptor fd =
        openPrivateFile(file.parent_path(), file.filename().string(), PrivateFileMode::append);
    // One file position for the whole text: O_APPEND puts every write at the current end.
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int errnum = errno;
            throw Error(kDomain, 2, "Could not write “" + file.string() + "”: " + std::strerror(errnum),
                        std::make_shared<const Error>("Posix", errnum, std::strerror(errnum)));
        }
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace

void appendToFile(std::string_view text, const std::filesystem::path& file) {
    append(text, file);
}

void appendToFile(std::string_view text, const std::filesystem::path& file,
                  const RecordingDiagnostics& diagnostics) {
    if (diagnostics.isEnabled()) append(text, file);
}

}  // namespace zelvo
