// Fuzz entry for the decoder of outside images: any bytes give an image or a zelvo::Error, nothing
// else. The limits are smaller than the application's so that each input stays quick.
#include "platform/core/Error.h"
#include "platform/image/ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const zelvo::Image image = zelvo::decodeImage(std::span<const std::uint8_t>(data, size),
                                                      zelvo::ImageDecodeLimits{4'000'000, 4096});
        (void)image.areaAverage(image.extent());
    } catch (const zelvo::Error&) {
        // Refused or damaged input: the expected outcome for most inputs.
    }
    return 0;
}
