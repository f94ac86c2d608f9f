// Fuzz entry for the style-preset reader: any bytes as a package's "preset.json" give a preset or an
// error in the program's words, never a crash; whatever was read is written again, and its file
// references are walked as the import walks them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "documents/MediaReferences.h"
#include "documents/StylePreset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        zelvo::StylePreset preset = zelvo::stylePresetFromText(text);
        std::size_t named = 0;
        zelvo::forEachStyleReference(
            preset, [&](const zelvo::ReferenceSite& site, zelvo::ReferenceKind, const std::string&,
                        std::optional<std::filesystem::path>& location) {
                if (location && zelvo::referenceAt(preset.style(), site) != &location) __builtin_trap();
                named += location.has_value();
            });
        (void)named;
        (void)zelvo::stylePresetText(preset);
    } catch (const zelvo::DecodingError&) {
    } catch (const zelvo::EncodingError&) {
    }
    return 0;
}
