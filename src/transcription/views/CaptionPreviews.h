#pragma once
// Two still pictures of a caption look: the sample caption in the project's style, and the tiny
// "Aa" tile of one caption style. Neither plays, highlights words or places the caption.
// Thread: main thread.

#include <QWidget>

#include "model/TranscriptionStyle.h"

namespace zelvo {

// What the sample caption draws, worked out from the style.
struct CaptionSampleLook {
    double fontPixels = 0;   // min(fontSize × 0.5, 20)
    bool hasBox = false;     // standard, pill and kinetic
    double boxRadius = 0;    // 20 for pill, 4 otherwise
    QColor textColor;
    QColor boxColor;         // alpha × backgroundOpacity
    bool hasShadow = false;  // shadow only
};
CaptionSampleLook captionSampleLook(const TranscriptionStyle& style);

class CaptionPreviewBadge final : public QWidget {
    Q_OBJECT
public:
    explicit CaptionPreviewBadge(TranscriptionStyle style, QWidget* parent = nullptr);
    void setStyle(TranscriptionStyle style);
    const TranscriptionStyle& captionStyle() const { return style_; }
    QSize sizeHint() const override { return {240, 60}; }

    static constexpr const char* kSampleText = "Sample caption text";

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TranscriptionStyle style_;
};

class CaptionStylePreviewBadge final : public QWidget {
    Q_OBJECT
public:
    explicit CaptionStylePreviewBadge(TranscriptionStyle::CaptionStyle captionStyle, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TranscriptionStyle::CaptionStyle captionStyle_;
};

}  // namespace zelvo
