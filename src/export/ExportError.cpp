#include "export/ExportError.h"

#include "platform/media/MediaError.h"
#include "platform/media/WriterError.h"

#include <array>
#include <utility>

namespace zelvo {

namespace {

constexpr std::array<std::pair<ExportError, const char*>, 4> kDescriptions{{
    {ExportError::cannotCreateSession, "Cannot create export session."},
    {ExportError::noVideoTracks, "No video tracks found to export."},
    {ExportError::invalidFrameRate, "The frame rate must be between 1 and 240 frames per second."},
    {ExportError::invalidResolution, "The export size must be at least 2 by 2 pixels."},
}};

}  // namespace

Error makeExportError(ExportError error) {
    for (const auto& [value, text] : kDescriptions) {
        if (value == error) return Error("Zelvo.ExportError", static_cast<int>(error), text);
    }
    return Error("Zelvo.ExportError", static_cast<int>(error), "Export failed.");
}

Error missingLayerMediaError(const std::string& fileName, const std::string& layerName) {
    if (fileName.empty())
        return Error("Zelvo.ExportError", static_cast<int>(ExportError::missingLayerMedia),
                     "The layer \"" + layerName + "\" has no media file. Re-link it or remove the layer.");
    return Error("Zelvo.ExportError", static_cast<int>(ExportError::missingLayerMedia),
                 "The media file \"" + fileName + "\" of layer \"" + layerName +
                     "\" is missing or cannot be read. Re-link it or remove the layer.");
}

Error exportCancelledError() { return Error(kExportCancelledDomain, 1, "The export was cancelled."); }

bool isExportCancellation(const Error& error) {
    return error.domain() == kExportCancelledDomain || isMediaCancellation(error) ||
           (error.domain() == kWriterErrorDomain &&
            error.code() == static_cast<int>(WriterErrorCode::Cancelled));
}

}  // namespace zelvo
