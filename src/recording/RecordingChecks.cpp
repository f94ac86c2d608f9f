#include "recording/RecordingChecks.h"

#include "platform/media/Asset.h"
#include "platform/media/WriterError.h"

#include <system_error>

namespace zelvo {

std::optional<double> availableDiskGB(const std::filesystem::path& folder) {
    std::error_code error;
    const auto where = folder.empty() ? std::filesystem::temp_directory_path(error) : folder;
    if (error) return std::nullopt;
    const auto space = std::filesystem::space(where, error);
    if (error || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    return static_cast<double>(space.available) / 1e9;
}

std::string instantFilenameTimestamp(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss")).toStdString();
}

bool audioFileIsValid(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size <= 1024) return false;
    try {
        const auto asset = Asset::open(file);
        return asset && !asset->tracks(MediaType::Audio).empty() && asset->duration().seconds() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

std::string interruptionText(const Error& error, const std::filesystem::path& takes) {
    if (isDiskFull(error))
        return "The disk is full: there is no room left in \u201c" + takes.string() +
               "\u201d. The recording was stopped and keeps what it recorded until then. Free some space "
               "before you record again.";
    return "The recording was stopped because one of its files could not be written: " + error.description() +
           " It keeps what it recorded until then.";
}

}  // namespace zelvo
