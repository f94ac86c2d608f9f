#pragma once
// Logo pictures as the program keeps them: read from a user's file or from a style preset, decoded
// within the image limits, at most 1024 pixels on the longer side, an SVG rasterised to PNG without
// loading anything it refers to outside itself. Failures are zelvo::Error values whose description
// is the user-facing sentence. Any thread (the panels call it on a worker).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace zelvo {

inline constexpr int kLogoMaxSide = 1024;
// Larger logo files are refused before they are read.
inline constexpr std::uint64_t kLogoMaxFileBytes = 32ull << 20;

// The SVG again with only what it holds itself: no document type, no link but to its own parts, and
// an embedded picture only as raster bytes our decoder reads (re-encoded as PNG); none when it does
// not parse.
std::optional<std::vector<std::uint8_t>> selfContainedSVG(std::span<const std::uint8_t> bytes);

// PNG bytes of the SVG drawn at its own size, shrunk to fit `maxSide` (never enlarged); none when
// it does not parse or has no size. References to other files or to the network are dropped.
std::optional<std::vector<std::uint8_t>> rasterizeSVG(std::span<const std::uint8_t> bytes, int maxSide);

// The bytes to keep for a raster logo: unchanged when the picture fits `kLogoMaxSide`, else a PNG
// of it scaled down. Throws zelvo::Error when the bytes are no picture or too large a one.
std::vector<std::uint8_t> logoPictureBytes(std::span<const std::uint8_t> bytes);

// A chosen file: an SVG (by its extension, in any case) is rasterised, anything else taken as a
// raster logo. Throws zelvo::Error with the sentence to show.
std::vector<std::uint8_t> logoPictureFile(const std::filesystem::path& file);

// Outside bytes (a preset's logo) brought within the same limits; none when they are unusable.
std::optional<std::vector<std::uint8_t>> cappedLogoPicture(const std::optional<std::vector<std::uint8_t>>& bytes);

}  // namespace zelvo
