#include "transcription/views/CaptionStylePanel.h"

#include <cmath>
#include <limits>

#include <QAbstractButton>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include "accounts/AnalyticsService.h"
#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelWheel.h"
#include "editor/controls/ToggleSwitch.h"
#include "model/Coding.h"
#include "platform/ui/UiSymbols.h"
#include "transcription/views/CaptionFontPicker.h"
#include "transcription/views/CaptionPreviews.h"
#include "transcription/views/PanelParts.h"
#include "ui/Theme.h"

namespace zelvo {
namespace {

using CaptionStyle = TranscriptionStyle::CaptionStyle;
using KaraokeMode = TranscriptionStyle::KaraokeMode;

constexpr std::array kStyles{CaptionStyle::standard, CaptionStyle::pill, CaptionStyle::outline, CaptionStyle::shadow,
                             CaptionStyle::kinetic};
constexpr std::array kModes{KaraokeMode::singleWord, KaraokeMode::progressive};
constexpr int kTileSpacing = 4;

std::optional<long long> integerPart(double value) {
    if (!std::isfinite(value) || std::abs(value) >= 9.0e18) return std::nullopt;
    return static_cast<long long>(std::trunc(value));
}

template <class E>
QString rawName(E value) {
    return QString::fromStdString(std::string(zelvo::rawValue(value)));
}

// A style tile: the preview badge above the style's name, on the selection-marked rounded face.
class StyleTile final : public QAbstractButton {
public:
    StyleTile(CaptionStyle style, QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setText(rawName(style));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 6, 8, 6);
        column->setSpacing(4);
        column->addWidget(new CaptionStylePreviewBadge(style, this), 0, Qt::AlignHCenter);
        column->addSpacing(12);
        // Five tiles share the panel's width; below their full width the face's margins give way.
        setMinimumWidth(kMinimumWidth);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    static constexpr int kMinimumWidth = 46;  // the badge's 44 and the selection's stroke
    QSize sizeHint() const override { return {60, 58}; }
    QSize minimumSizeHint() const override { return {kMinimumWidth, 58}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QColor fill = Theme::brandPrimary();
        fill.setAlphaF(0.18f);
        p.setBrush(isChecked() ? fill : Theme::surfaceTertiary());
        p.setPen(isChecked() ? QPen(Theme::brandPrimary(), 1.5) : Qt::NoPen);
        p.drawRoundedRect(r, 8, 8);
        QFont font = p.font();
        font.setPixelSize(10);
        p.setFont(font);
        p.setPen(isChecked() ? Theme::textPrimary() : Theme::textSecondary());
        p.drawText(QRectF(0, height() - 20, width(), 14), Qt::AlignCenter, text());
    }
};

// A karaoke mode button: its name on an equal share of the row.
class ModeButton final : public QAbstractButton {
public:
    ModeButton(KaraokeMode mode, QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setText(rawName(mode));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {60, fontMetrics().height() + 10}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::brandPrimary();
        fill.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? fill : Theme::surfaceTertiary());
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        QFont font = p.font();
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(isChecked() ? Theme::brandPrimary() : Theme::textSecondary());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

QSlider* smallSlider(int minimum, int maximum, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    controls::passWheelUnlessFocused(slider);
    useBrandAccent(slider);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    return slider;
}

QLabel* valueLabel(QWidget* parent) {
    auto* label = controls::captionLabel({}, parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    label->setFont(font);
    return label;
}

// "Caption ... value" above its slider.
QWidget* sliderBlock(const QString& caption, QLabel* value, QSlider* slider, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->addWidget(controls::captionLabel(caption, block));
    row->addStretch(1);
    row->addWidget(value);
    column->addLayout(row);
    column->addWidget(slider);
    return block;
}

QWidget* colorRow(const QString& caption, controls::AlphaColorWell* well, QWidget* parent) {
    auto* rowWidget = new QWidget(parent);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(controls::captionLabel(caption, rowWidget));
    row->addStretch(1);
    row->addWidget(well);
    return rowWidget;
}

}  // namespace

QString fontSizeLabel(double size) {
    const auto whole = integerPart(size);
    return whole ? QString::number(*whole) + " pt" : QStringLiteral("\u2013 pt");
}

QString opacityLabel(double opacity) {
    const auto whole = integerPart(opacity * 100);
    return whole ? QString::number(*whole) + "%" : QStringLiteral("\u2013%");
}

std::int64_t wordsOnScreen(double sliderValue) { return static_cast<std::int64_t>(std::trunc(sliderValue)); }

bool styleHasBackground(CaptionStyle style) {
    return style == CaptionStyle::standard || style == CaptionStyle::pill || style == CaptionStyle::kinetic;
}

CaptionStylePanel::CaptionStylePanel(Binding<TranscriptionStyle> binding, AnalyticsService* analytics,
                                     std::function<std::vector<QString>()> fontFamilies, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), analytics_(analytics) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(14);

    // Style tiles in a strip that scrolls sideways.
    auto* styleBlock = new QWidget(this);
    auto* styleColumn = new QVBoxLayout(styleBlock);
    styleColumn->setContentsMargins(0, 0, 0, 0);
    styleColumn->setSpacing(6);
    styleColumn->addWidget(controls::captionLabel(QStringLiteral("Style"), styleBlock));
    auto* strip = new QScrollArea(styleBlock);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->setFixedHeight(62);
    auto* tiles = new QWidget(strip);
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    // Closer than the 8 of a wide panel, so that all five tiles fit the editor's panel whole.
    tileRow->setSpacing(kTileSpacing);
    for (const CaptionStyle style : kStyles) {
        auto* tile = new StyleTile(style, tiles);
        tiles_.push_back(tile);
        tileRow->addWidget(tile);
        connect(tile, &QAbstractButton::clicked, this, [this, style] {
            edit([style](TranscriptionStyle& s) { s.style = style; });
            if (analytics_) analytics_->track(AnalyticsEvent::captionStyleChanged, {{"style", rawName(style).toStdString()}});
        });
    }
    tileRow->addStretch(1);
    strip->setWidget(tiles);
    styleColumn->addWidget(strip);
    column->addWidget(styleBlock);
    column->addWidget(controls::divider(this));

    // Text colour.
    textColor_ = new controls::AlphaColorWell(this);
    connect(textColor_, &controls::AlphaColorWell::colorChosen, this,
            [this](const CodableColor& c) { edit([c](TranscriptionStyle& s) { s.textColor = c; }); });
    column->addWidget(colorRow(QStringLiteral("Text color"), textColor_, this));

    // Font.
    fontPicker_ = new CaptionFontPicker(analytics_, std::move(fontFamilies), this);
    connect(fontPicker_, &FontPickerBase::fontChosen, this,
            [this](const QString& family) { edit([family](TranscriptionStyle& s) { s.fontName = family.toStdString(); }); });
    column->addWidget(fontPicker_);

    // Font size and words on screen.
    fontSize_ = smallSlider(12, 80, this);
    fontSizeValue_ = valueLabel(this);
    connect(fontSize_, &QSlider::valueChanged, this,
            [this](int v) { edit([v](TranscriptionStyle& s) { s.fontSize = v; }); });
    column->addWidget(sliderBlock(QStringLiteral("Font size"), fontSizeValue_, fontSize_, this));
    words_ = smallSlider(3, 20, this);
    wordsValue_ = valueLabel(this);
    connect(words_, &QSlider::valueChanged, this,
            [this](int v) { edit([v](TranscriptionStyle& s) { s.maxWordsPerLine = wordsOnScreen(v); }); });
    column->addWidget(sliderBlock(QStringLiteral("Words on screen"), wordsValue_, words_, this));
    column->addWidget(controls::divider(this));

    // Word-by-word highlighting.
    auto* karaokeRow = new QHBoxLayout;
    karaokeRow->setSpacing(6);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(uiSymbolPixmap(QStringLiteral("text.word.spacing"), 11, Theme::textSecondary(), devicePixelRatioF()));
    karaokeRow->addWidget(glyph);
    karaokeRow->addWidget(primaryLabel(QStringLiteral("Highlight word by word"), controls::subheadlineFont(), this));
    karaokeRow->addStretch(1);
    karaoke_ = new controls::ToggleSwitch(this);
    useBrandAccent(karaoke_);
    karaokeRow->addWidget(karaoke_);
    column->addLayout(karaokeRow);
    connect(karaoke_, &QAbstractButton::toggled, this,
            [this](bool on) { edit([on](TranscriptionStyle& s) { s.isKaraokeEnabled = on; }); });

    // Mode and highlight colour, while highlighting is on.
    karaokeRows_ = new QWidget(this);
    auto* karaokeColumn = new QVBoxLayout(karaokeRows_);
    karaokeColumn->setContentsMargins(0, 0, 0, 0);
    karaokeColumn->setSpacing(14);
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(6);
    for (const KaraokeMode mode : kModes) {
        auto* button = new ModeButton(mode, karaokeRows_);
        modes_.push_back(button);
        modeRow->addWidget(button, 1);
        connect(button, &QAbstractButton::clicked, this, [this, mode] {
            edit([mode](TranscriptionStyle& s) { s.karaokeMode = mode; });
            if (analytics_)
                analytics_->track(AnalyticsEvent::captionKaraokeModeChanged, {{"mode", rawName(mode).toStdString()}});
        });
    }
    karaokeColumn->addLayout(modeRow);
    highlightColor_ = new controls::AlphaColorWell(karaokeRows_);
    connect(highlightColor_, &controls::AlphaColorWell::colorChosen, this,
            [this](const CodableColor& c) { edit([c](TranscriptionStyle& s) { s.highlightColor = c; }); });
    karaokeColumn->addWidget(colorRow(QStringLiteral("Highlight color"), highlightColor_, karaokeRows_));
    column->addWidget(karaokeRows_);

    // The box, for the styles that draw one.
    backgroundRows_ = new QWidget(this);
    auto* backgroundColumn = new QVBoxLayout(backgroundRows_);
    backgroundColumn->setContentsMargins(0, 0, 0, 0);
    backgroundColumn->setSpacing(14);
    backgroundColumn->addWidget(controls::divider(backgroundRows_));
    backgroundColor_ = new controls::AlphaColorWell(backgroundRows_);
    connect(backgroundColor_, &controls::AlphaColorWell::colorChosen, this,
            [this](const CodableColor& c) { edit([c](TranscriptionStyle& s) { s.backgroundColor = c; }); });
    backgroundColumn->addWidget(colorRow(QStringLiteral("Background color"), backgroundColor_, backgroundRows_));
    opacity_ = smallSlider(0, 1000, backgroundRows_);
    opacityValue_ = valueLabel(backgroundRows_);
    connect(opacity_, &QSlider::valueChanged, this,
            [this](int v) { edit([v](TranscriptionStyle& s) { s.backgroundOpacity = v / 1000.0; }); });
    backgroundColumn->addWidget(sliderBlock(QStringLiteral("Background opacity"), opacityValue_, opacity_, backgroundRows_));
    column->addWidget(backgroundRows_);
    column->addStretch(1);
    // A drag of a slider is one undo step.
    for (QSlider* slider : {fontSize_, words_, opacity_}) {
        connect(slider, &QSlider::sliderPressed, this, [this] { binding_.beginDrag(); });
        connect(slider, &QSlider::sliderReleased, this, [this] { binding_.endDrag(); });
    }

    refresh();
}

void CaptionStylePanel::edit(const std::function<void(TranscriptionStyle&)>& change) {
    if (refreshing_) return;
    TranscriptionStyle style = binding_.valueOr({});
    change(style);
    binding_.write(style);
    refresh();
}

void CaptionStylePanel::refresh() {
    refreshing_ = true;
    const TranscriptionStyle style = binding_.valueOr({});
    for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->setChecked(kStyles[i] == style.style);
    for (std::size_t i = 0; i < modes_.size(); ++i) modes_[i]->setChecked(kModes[i] == style.karaokeMode);
    textColor_->setColor(style.textColor);
    highlightColor_->setColor(style.highlightColor);
    backgroundColor_->setColor(style.backgroundColor);
    fontPicker_->setSelectedFont(QString::fromStdString(style.fontName));
    if (std::isfinite(style.fontSize)) fontSize_->setValue(static_cast<int>(std::lround(style.fontSize)));
    fontSizeValue_->setText(fontSizeLabel(style.fontSize));
    words_->setValue(static_cast<int>(std::clamp<std::int64_t>(style.maxWordsPerLine, 3, 20)));
    wordsValue_->setText(QString::number(style.maxWordsPerLine));
    if (std::isfinite(style.backgroundOpacity))
        opacity_->setValue(static_cast<int>(std::lround(style.backgroundOpacity * 1000)));
    opacityValue_->setText(opacityLabel(style.backgroundOpacity));
    karaoke_->setChecked(style.isKaraokeEnabled);
    karaokeRows_->setVisible(style.isKaraokeEnabled);
    backgroundRows_->setVisible(styleHasBackground(style.style));
    refreshing_ = false;
}

}  // namespace zelvo
