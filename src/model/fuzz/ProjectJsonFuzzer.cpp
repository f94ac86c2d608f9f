// Fuzz entry for the readers of project JSON: any bytes give records or a decoding error, nothing
// else, and whatever was read can be written again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/LayerLook.h"
#include "model/Timeline.h"
#include "model/VideoLayer.h"

namespace {

template <class Read>
void attempt(Read read) {
    try {
        read();
    } catch (const zelvo::DecodingError&) {
        // Damaged input: the expected outcome for most inputs.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    attempt([&] { (void)zelvo::encodePretty(*zelvo::Timeline::fromText(text)); });
    attempt([&] {
        const zelvo::Json document = zelvo::parseJson(text);
        if (document.is_object() && document.contains("layer")) {
            (void)zelvo::encodeCompact(zelvo::fromJson<zelvo::VideoLayer>(document["layer"]));
        }
        (void)zelvo::encodePretty(zelvo::fromJson<zelvo::LayerLook>(document));
    });
    return 0;
}
