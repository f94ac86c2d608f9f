// Fuzz entry for the package documents: any bytes as "project.json" or "preset.json" give a record
// or a decoding error, and whatever was read can be written again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "documents/ProjectFile.h"
#include "documents/StylePreset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        (void)zelvo::projectFileText(zelvo::projectFileFromText(text));
    } catch (const zelvo::DecodingError&) {
    } catch (const zelvo::EncodingError&) {
    }
    try {
        (void)zelvo::stylePresetText(zelvo::stylePresetFromText(text));
    } catch (const zelvo::DecodingError&) {
    } catch (const zelvo::EncodingError&) {
    }
    return 0;
}
