#include "platform/image/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <array>
#include <cmath>

namespace zelvo {

namespace {

constexpr std::array kFallbacks{
    FontFallback{"SF Pro", "Inter"},
    FontFallback{"SF Pro Text", "Inter"},
    FontFallback{"SF Pro Display", "Inter Display"},
    FontFallback{"SF Pro Rounded", "Inter"},
    FontFallback{".AppleSystemUIFont", "Inter"},
    FontFallback{"Helvetica Neue", "Inter"},
    FontFallback{"Helvetica", "Inter"},
    FontFallback{"Avenir Next", "Inter"},
    FontFallback{"Avenir Next Condensed", "Inter"},
    FontFallback{"Futura", "Inter"},
    FontFallback{"SF Mono", "DejaVu Sans Mono"},
    FontFallback{"Menlo", "DejaVu Sans Mono"},
    FontFallback{"Monaco", "DejaVu Sans Mono"},
    FontFallback{"Courier", "DejaVu Sans Mono"},
    FontFallback{"Courier New", "DejaVu Sans Mono"},
    FontFallback{"New York", "Noto Serif"},
    FontFallback{"New York Large", "Noto Serif Display"},
    FontFallback{"Georgia", "Noto Serif"},
    FontFallback{"Times New Roman", "Noto Serif"},
};

constexpr std::string_view kSystemFamily = "SF Pro";
constexpr std::string_view kMonospacedFamily = "SF Mono";

struct StyleWord {
    std::string_view word;
    FontFaceWeight weight;
};

// Style words that end face names, longest first so "Semibold" is not read as "bold".
constexpr std::array kStyleWords{
    StyleWord{"UltraLight", FontFaceWeight::UltraLight},
    StyleWord{"ExtraLight", FontFaceWeight::UltraLight},
    StyleWord{"Semibold", FontFaceWeight::Semibold},
    StyleWord{"DemiBold", FontFaceWeight::Semibold},
    StyleWord{"Regular", FontFaceWeight::Regular},
    StyleWord{"Medium", FontFaceWeight::Medium},
    StyleWord{"Light", FontFaceWeight::Light},
    StyleWord{"Heavy", FontFaceWeight::Heavy},
    StyleWord{"Black", FontFaceWeight::Black},
    StyleWord{"Thin", FontFaceWeight::Thin},
    StyleWord{"Bold", FontFaceWeight::Bold},
};

QFont::Weight qtWeight(FontFaceWeight weight) {
    static constexpr std::array kWeights{QFont::Thin,   QFont::ExtraLight, QFont::Light,
                                         QFont::Normal, QFont::Medium,     QFont::DemiBold,
                                         QFont::Bold,   QFont::ExtraBold,  QFont::Black};
    return kWeights[static_cast<std::size_t>(weight)];
}

bool installed(const QString& family) {
    return QGuiApplication::instance() != nullptr && QFontDatabase::hasFamily(family);
}

const FontFallback* fallbackFor(const QString& family) {
    for (const FontFallback& entry : kFallbacks) {
        if (family.compare(QString::fromUtf8(entry.requested.data(), qsizetype(entry.requested.size())),
                           Qt::CaseInsensitive) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QFont make(const QString& family, FontFaceWeight weight, double pixelSize) {
    QFont font(family);
    font.setWeight(qtWeight(weight));
    // Drawn on 72 dpi surfaces, where a point is a pixel.
    font.setPointSizeF(std::max(pixelSize, 0.1));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace

const FontFallback* fontFallbacks(std::size_t* count) {
    *count = kFallbacks.size();
    return kFallbacks.data();
}

QString resolvedFontFamily(const QString& family) {
    const QString trimmed = family.trimmed();
    if (!trimmed.isEmpty() && installed(trimmed)) return trimmed;
    if (const FontFallback* entry = fallbackFor(trimmed)) return fromView(entry->installed);
    return fromView(fallbackFor(fromView(kSystemFamily))->installed);
}

QFont fontFor(const QString& family, FontFaceWeight weight, double pixelSize) {
    QString name = family.trimmed();
    if (!installed(name) && !fallbackFor(name)) {
        // A face name: take the style word off the end.
        for (const StyleWord& style : kStyleWords) {
            const QString word = fromView(style.word);
            if (name.size() > word.size() + 1 && name.endsWith(word, Qt::CaseInsensitive) &&
                name.at(name.size() - word.size() - 1) == u' ') {
                name = name.left(name.size() - word.size() - 1).trimmed();
                weight = style.weight;
                break;
            }
        }
    }
    return make(resolvedFontFamily(name), weight, pixelSize);
}

QFont systemFont(double pixelSize, FontFaceWeight weight) {
    return make(resolvedFontFamily(fromView(kSystemFamily)), weight, pixelSize);
}

QFont monospacedSystemFont(double pixelSize, FontFaceWeight weight) {
    QFont font = make(resolvedFontFamily(fromView(kMonospacedFamily)), weight, pixelSize);
    font.setStyleHint(QFont::Monospace);
    return font;
}

}  // namespace zelvo
