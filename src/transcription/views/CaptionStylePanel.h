#pragma once
// The caption look editor: style tiles, text colour, font, size, words on screen, word-by-word
// highlighting with its mode and colour, and the box colour and opacity of the styles that draw a
// box. It edits one style through a binding (read the whole style, change one field, write it
// back; a slider's drag is one undo step) and holds none of its own. Thread: main thread.

#include <functional>
#include <vector>

#include <QWidget>

#include "editor/kit/Binding.h"
#include "model/TranscriptionStyle.h"

class QAbstractButton;
class QLabel;
class QSlider;
class QVBoxLayout;

namespace zelvo {

namespace controls {
class AlphaColorWell;
class ToggleSwitch;
}  // namespace controls

class AnalyticsService;
class CaptionFontPicker;

// The value labels: the integer part of the size with " pt", of the opacity × 100 with "%"; values
// that are not finite or do not fit show as "–".
QString fontSizeLabel(double size);
QString opacityLabel(double opacity);
// A slider value stored as words on screen: truncated toward zero.
std::int64_t wordsOnScreen(double sliderValue);
// The box controls show for standard, pill and kinetic.
bool styleHasBackground(TranscriptionStyle::CaptionStyle style);

class CaptionStylePanel final : public QWidget {
    Q_OBJECT
public:
    CaptionStylePanel(Binding<TranscriptionStyle> binding, AnalyticsService* analytics,
                      std::function<std::vector<QString>()> fontFamilies = {}, QWidget* parent = nullptr);

    // Reads the binding again; the host calls it when the style changed elsewhere.
    void refresh();

    const std::vector<QAbstractButton*>& styleTiles() const { return tiles_; }
    const std::vector<QAbstractButton*>& karaokeButtons() const { return modes_; }
    controls::AlphaColorWell* textColorWell() const { return textColor_; }
    controls::AlphaColorWell* highlightColorWell() const { return highlightColor_; }
    controls::AlphaColorWell* backgroundColorWell() const { return backgroundColor_; }
    CaptionFontPicker* fontPicker() const { return fontPicker_; }
    QSlider* fontSizeSlider() const { return fontSize_; }
    QSlider* wordsSlider() const { return words_; }
    QSlider* opacitySlider() const { return opacity_; }
    controls::ToggleSwitch* karaokeSwitch() const { return karaoke_; }
    QLabel* fontSizeValue() const { return fontSizeValue_; }
    QLabel* wordsValue() const { return wordsValue_; }
    QLabel* opacityValue() const { return opacityValue_; }
    QWidget* karaokeRows() const { return karaokeRows_; }
    QWidget* backgroundRows() const { return backgroundRows_; }

private:
    void edit(const std::function<void(TranscriptionStyle&)>& change);

    Binding<TranscriptionStyle> binding_;
    AnalyticsService* analytics_;
    bool refreshing_ = false;
    std::vector<QAbstractButton*> tiles_;
    std::vector<QAbstractButton*> modes_;
    controls::AlphaColorWell* textColor_;
    controls::AlphaColorWell* highlightColor_;
    controls::AlphaColorWell* backgroundColor_;
    CaptionFontPicker* fontPicker_;
    QSlider* fontSize_;
    QSlider* words_;
    QSlider* opacity_;
    controls::ToggleSwitch* karaoke_;
    QLabel* fontSizeValue_;
    QLabel* wordsValue_;
    QLabel* opacityValue_;
    QWidget* karaokeRows_;
    QWidget* backgroundRows_;
};

}  // namespace zelvo
