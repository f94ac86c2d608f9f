#pragma once
// Gradient colours taken from an image: the picture shrunk to a small grid, read row by row.
// The background panel uses it to suggest colours. Stateless; any thread.

#include "model/CodableColor.h"
#include "platform/image/Image.h"

#include <filesystem>
#include <vector>

namespace zelvo {

struct ImagePalette {
    // The image file drawn whole into a max(cols, 1) x max(rows, 1) grid, colours from the top row
    // down, left to right, each with alpha 1. Empty when the file cannot be read as an image.
    static std::vector<CodableColor> colors(const std::filesystem::path& from, int cols, int rows);
    // The same for an image already decoded; empty for an empty or infinite image.
    static std::vector<CodableColor> colors(const Image& image, int cols, int rows);
};

}  // namespace zelvo
