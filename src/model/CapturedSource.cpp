#include "model/CapturedSource.h"

#include <type_traits>

namespace zelvo {
namespace {

constexpr EnumCase<CapturedSourceType> kSourceTypes[] = {
    {CapturedSourceType::screen, "screen"},
    {CapturedSourceType::window, "window"},
    {CapturedSourceType::region, "region"},
    {CapturedSourceType::camera, "camera"},
    {CapturedSourceType::importedVideo, "importedVideo"},
};

constexpr auto kSourceKeys = [](auto& io, auto& s) {
    io("id", s.id);
    io("type", s.type);
    io("displayName", s.displayName);
    io.url("fileURL", s.fileURL);
    io("displayID", s.displayID);
    io("windowID", s.windowID);
    io("captureRegion", s.captureRegion);
    io("deviceID", s.deviceID);
    io("nativeSize", s.nativeSize);
    io("screenOrigin", s.screenOrigin);
    // Records written before the flag existed have no key: they were not device recordings.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(io)>, Decoder>) {
        if (!io.object().contains("isDeviceRecording")) {
            s.isDeviceRecording = false;
            return;
        }
    }
    io("isDeviceRecording", s.isDeviceRecording);
};

}  // namespace

const EnumTable<CapturedSourceType>& enumTable(CapturedSourceType) {
    static constexpr EnumTable<CapturedSourceType> table{"CapturedSourceType", kSourceTypes};
    return table;
}

void encode(Json& out, const CapturedSource& s) { encodeRecord(out, s, kSourceKeys); }
void decode(const Json& in, CapturedSource& s) { decodeRecord(in, s, DecoderKind::strict, kSourceKeys); }

}  // namespace zelvo
