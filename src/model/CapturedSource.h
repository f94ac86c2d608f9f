#pragma once
// One recorded source file with what the editor needs to place it; kept by every layer as its
// `source`. Plain value, usable on any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "model/Coding.h"

namespace zelvo {

enum class CapturedSourceType { screen, window, region, camera, importedVideo };

const EnumTable<CapturedSourceType>& enumTable(CapturedSourceType);

struct CapturedSource {
    Uuid id = Uuid::random();
    CapturedSourceType type = CapturedSourceType::screen;
    std::string displayName;
    std::optional<std::filesystem::path> fileURL;  // the movie file (absolute path)
    std::optional<std::uint32_t> displayID;
    std::optional<std::uint32_t> windowID;
    std::optional<Rect> captureRegion;
    std::optional<std::string> deviceID;
    Size nativeSize;                    // pixels of the recorded frames
    std::optional<Point> screenOrigin;  // in global desktop coordinates
    bool isDeviceRecording = false;

    // A camera source makes a camera layer; every other source a screen layer.
    bool isCamera() const { return type == CapturedSourceType::camera; }

    bool operator==(const CapturedSource&) const = default;
};

void encode(Json& out, const CapturedSource& value);
void decode(const Json& in, CapturedSource& value);

}  // namespace zelvo
