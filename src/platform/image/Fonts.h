#pragma once
// Fonts for drawing into frames. Families that the settings name but Linux lacks ("SF Pro",
// "Menlo", ...) fall back through one table to installed ones (Inter, DejaVu, Noto); face names
// with a style word ("Menlo Bold") are split into family and weight first. The system font of the
// drawings is "SF Pro" through that table, so frames look alike on every desktop.
// Sizes are in pixels (points on an ImageSurface). Needs a QGuiApplication; any thread after that.

#include <QFont>
#include <QString>

#include <string_view>

namespace zelvo {

enum class FontFaceWeight { Thin, UltraLight, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

struct FontFallback {
    std::string_view requested;  // family as the settings name it, compared without case
    std::string_view installed;  // the family used in its place
};

// The fallback table, for menus and tests.
const FontFallback* fontFallbacks(std::size_t* count);

// The installed family drawn for `family`: the family itself when installed, else its table entry,
// else the system font's family.
QString resolvedFontFamily(const QString& family);

// `family` (or a face name such as "Helvetica Neue Light") at `weight` and `pixelSize`; a style word
// in the face name wins over `weight`.
QFont fontFor(const QString& family, FontFaceWeight weight, double pixelSize);
QFont systemFont(double pixelSize, FontFaceWeight weight = FontFaceWeight::Regular);
QFont monospacedSystemFont(double pixelSize, FontFaceWeight weight = FontFaceWeight::Regular);

}  // namespace zelvo
