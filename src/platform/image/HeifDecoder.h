#pragma once
// HEIC pictures (HEVC in the HEIF container) through libheif, for the image decoder: recognised by
// the file's brand, refused from their declared size before a pixel is decoded. Private to
// platform/image. Any thread.

#include <QtGui/QImage>

#include <cstdint>
#include <span>

namespace zelvo {

struct ImageDecodeLimits;

// True for the brands of HEIC files ("heic", "heix", "heim", "heis", and the generic "mif1" and
// "msf1" that HEIC writers also use).
bool isHeifImage(std::span<const std::uint8_t> bytes);

// The primary picture, upright (the file's rotation and mirroring applied), ARGB32 premultiplied.
// Throws zelvo::Error: ImageTooLarge for a declared or decoded size over the limits, DamagedFile for
// a file libheif cannot read, UnsupportedFormat when no decoder for its coding is installed.
QImage decodeHeifImage(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits);

}  // namespace zelvo
