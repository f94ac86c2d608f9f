#include "editor/panels/OpeningTextControls.h"

#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/MenuPicker.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ValueSlider.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/PanelRows.h"
#include "model/TextPreset.h"
#include "platform/image/Fonts.h"
#include "platform/ui/UiSymbols.h"
#include "state/EditorState.h"
#include "transcription/views/CaptionFontPicker.h"
#include "ui/Theme.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace zelvo {
namespace {

using Slide = ThumbnailSettings;

constexpr int kTextMinHeight = 54;
constexpr int kTextMaxHeight = 110;

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// A style's tile: its label in its own colour, bold with a brighter fill and outline when chosen.
class PresetTile final : public QAbstractButton {
public:
    PresetTile(const TextPreset& preset, QWidget* parent) : QAbstractButton(parent), preset_(preset) {
        setText(qs(preset.label));
        setAccessibleName(text());
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return {40, QFontMetrics(controls::systemFont(9, QFont::Bold)).height() + 12};
    }
    QSize minimumSizeHint() const override { return {10, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(shape, withAlpha(Qt::white, chosen ? 0.15 : 0.05));
        p.setPen(QPen(withAlpha(Qt::white, chosen ? 0.3 : 0.08), 1));
        p.drawPath(shape);
        const QFont font = controls::systemFont(9, chosen ? QFont::Bold : QFont::Normal);
        p.setFont(font);
        p.setPen(controls::toQColor(preset_.textColor));
        const QRect inner = rect().adjusted(2, 0, -2, 0);
        p.drawText(inner, Qt::AlignCenter, QFontMetrics(font).elidedText(text(), Qt::ElideRight, inner.width()));
    }

private:
    const TextPreset& preset_;
};

// The slide's text: grows with its lines between its two heights.
class SlideTextEdit final : public QTextEdit {
public:
    explicit SlideTextEdit(QWidget* parent) : QTextEdit(parent) {
        setAcceptRichText(false);
        setTabChangesFocus(true);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: %1; }").arg(Theme::textPrimary().name()));
        setFont(controls::systemFont(13));
        document()->setDocumentMargin(4);
        connect(document(), &QTextDocument::contentsChanged, this, [this] { fitHeight(); });
        fitHeight();
    }
    std::function<void()> onFocusOut;

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QTextEdit::focusOutEvent(event);
        if (onFocusOut) onFocusOut();
    }
    void resizeEvent(QResizeEvent* event) override {
        QTextEdit::resizeEvent(event);
        fitHeight();
    }

private:
    void fitHeight() {
        document()->setTextWidth(viewport()->width());
        const int wanted = int(std::ceil(document()->size().height())) + 2;
        const int height = std::clamp(wanted, kTextMinHeight, kTextMaxHeight);
        if (height != this->height()) setFixedHeight(height);
    }
};

QWidget* captionedRow(const QString& caption, QWidget* control, QWidget* parent, int spacing = 8) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(controls::captionLabel(caption, row), 0, Qt::AlignVCenter);
    control->setParent(row);
    layout->addWidget(control, 1, Qt::AlignVCenter);
    return row;
}

constexpr std::array<std::pair<const char*, const char*>, 6> kWeights{{{"Thin", "thin"},
                                                                       {"Light", "light"},
                                                                       {"Regular", "regular"},
                                                                       {"Medium", "medium"},
                                                                       {"Bold", "bold"},
                                                                       {"Black", "black"}}};

}  // namespace

void applyOpeningTextPreset(EditorState& editor, const TextPreset& preset) {
    const Binding<Slide> slide = bind::record(editor, records::openingSlide);
    std::optional<Slide> styled = slide.read();
    if (!styled) return;
    styled->apply(preset);
    slide.write(*styled);
}

OpeningTextControls::OpeningTextControls(EditorState& editor, PanelBindings& bindings, QWidget* parent)
    : QWidget(parent), editor_(editor) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The styles: one tile each; a tile writes all six of its fields in one assignment.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const Binding<Slide> slide = bind::record(editor, records::openingSlide);
    const std::span<const TextPreset> presets = TextPreset::all();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const TextPreset& preset = presets[i];
        auto* tile = new PresetTile(preset, this);
        tiles_.push_back(tile);
        grid->addWidget(tile, int(i / 4), int(i % 4));
        connect(tile, &QAbstractButton::clicked, &bindings, [this, &preset] { applyOpeningTextPreset(editor_, preset); });
    }
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    bindings.watch(slide);
    bindings.onRefresh([this, slide] {
        const std::optional<Slide> s = slide.read();
        const std::span<const TextPreset> all = TextPreset::all();
        for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->setChecked(s && s->textPreset == all[i].name);
    });

    // The text over a placeholder, with the hint under it.
    auto* textStack = new QVBoxLayout;
    textStack->setSpacing(2);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("openingTextBox"));
    box->setStyleSheet(QStringLiteral("#openingTextBox { background: %1; border: 1px solid %2; border-radius: 6px; }")
                           .arg(Theme::surfaceElevated().name(),
                                withAlpha(Theme::textSecondary(), 0.25).name(QColor::HexArgb)));
    auto* boxLayout = new QGridLayout(box);
    boxLayout->setContentsMargins(2, 1, 2, 1);
    auto* textEdit = new SlideTextEdit(box);
    text_ = textEdit;
    text_->setAccessibleName(QStringLiteral("Overlay text"));
    placeholder_ = new QLabel(QStringLiteral("Overlay text"), box);
    placeholder_->setTextFormat(Qt::PlainText);
    placeholder_->setFont(text_->font());
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder_->setContentsMargins(4, 4, 4, 4);
    {
        QPalette palette = placeholder_->palette();
        palette.setColor(QPalette::WindowText, Theme::textSecondary());
        placeholder_->setPalette(palette);
    }
    boxLayout->addWidget(text_, 0, 0);
    boxLayout->addWidget(placeholder_, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    placeholder_->raise();
    textStack->addWidget(box);
    auto* hint = new QLabel(QStringLiteral("Press Return for a new line"), this);
    hint->setTextFormat(Qt::PlainText);
    hint->setFont(controls::caption2Font());
    {
        QPalette palette = hint->palette();
        palette.setColor(QPalette::WindowText, Theme::textSecondary());
        hint->setPalette(palette);
    }
    textStack->addWidget(hint);
    column->addLayout(textStack);

    // A run of typing, until the box loses the keyboard, is one undo step.
    const Binding<std::string> text = bind::field(editor, &Slide::overlayText);
    connect(text_, &QTextEdit::textChanged, &bindings, [this, text] {
        placeholder_->setVisible(text_->document()->isEmpty());
        if (!text.isDragging()) text.beginDrag();
        text.write(text_->toPlainText().toStdString());
    });
    textEdit->onFocusOut = [text] { text.endDrag(); };
    connect(this, &QObject::destroyed, &editor, [text] { text.endDrag(); });
    bindings.watch(text);
    bindings.onRefresh([this, text] {
        const QString value = QString::fromStdString(text.valueOr({}));
        if (text_->toPlainText() != value) {
            const QSignalBlocker quiet(text_);
            text_->setPlainText(value);
            text_->moveCursor(QTextCursor::End);
        }
        placeholder_->setVisible(value.isEmpty());
    });

    // Alignment by symbol.
    alignment_ = new controls::SegmentedPicker({QString(), QString(), QString()});
    const std::array<const char*, 3> symbols{"text.alignleft", "text.aligncenter", "text.alignright"};
    const std::array<const char*, 3> names{"Left", "Center", "Right"};
    for (int i = 0; i < 3; ++i) {
        QAbstractButton* segment = alignment_->segment(i);
        segment->setIcon(QIcon(uiSymbolPixmap(QString::fromLatin1(symbols[std::size_t(i)]), 11, Theme::textPrimary(),
                                              devicePixelRatioF())));
        segment->setAccessibleName(QString::fromLatin1(names[std::size_t(i)]));
        segment->setToolTip(QString::fromLatin1(names[std::size_t(i)]));
    }
    bindings.bindChoice(alignment_, bind::field(editor, &Slide::textAlignment),
                        {CaptionAlignment::leading, CaptionAlignment::center, CaptionAlignment::trailing});
    column->addWidget(captionedRow(QStringLiteral("Alignment"), alignment_, this));

    // The font: a click writes the family and reports it; pointing at one only shows it.
    font_ = new FontPickerWithPreview({}, this);
    const Binding<std::string> family = bind::field(editor, &Slide::textFontName);
    connect(font_, &FontPickerBase::fontChosen, &bindings, [this, family](const QString& chosen) {
        family.write(chosen.toStdString());
        trackUsage(editor_, AnalyticsEvent::openingSlideFontChanged, {{"font", chosen.toStdString()}});
    });
    connect(font_, &FontPickerWithPreview::previewFontChanged, this, [this](const QString& shown) {
        const std::string name = shown.toStdString();
        editor_.setOpeningSlideFontPreview(name == editor_.thumbnailSettings().textFontName || shown.isEmpty()
                                               ? std::nullopt
                                               : std::optional<std::string>(name));
    });
    // A list closed without a choice puts the slide's own family back.
    font_->list()->window()->installEventFilter(this);
    connect(this, &QObject::destroyed, &editor, [&editor] { editor.setOpeningSlideFontPreview(std::nullopt); });
    bindings.watch(family);
    bindings.onRefresh([this, family] {
        const QString name = QString::fromStdString(family.valueOr({}));
        if (font_->selectedFont() == name) return;
        font_->setSelectedFont(name);
        const QString drawn = font_->drawnFont();
        font_->button()->setToolTip(drawn.compare(name, Qt::CaseInsensitive) == 0
                                        ? QString()
                                        : QStringLiteral("%1 is not installed; the slide is drawn in %2.").arg(name, drawn));
    });
    column->addWidget(font_);

    QStringList weightTitles;
    for (const auto& [title, value] : kWeights) weightTitles << QString::fromLatin1(title);
    weight_ = new controls::MenuPicker(weightTitles);
    const Binding<std::string> weight = bind::field(editor, &Slide::textFontWeight);
    connect(weight_, &controls::MenuPicker::indexChosen, &bindings, [weight](int index) {
        if (index >= 0 && index < int(kWeights.size())) weight.write(kWeights[std::size_t(index)].second);
    });
    bindings.watch(weight);
    bindings.onRefresh([this, weight] {
        const std::string value = weight.valueOr({});
        for (std::size_t i = 0; i < kWeights.size(); ++i)
            if (value == kWeights[i].second) weight_->setCurrentIndex(int(i));
    });
    column->addWidget(captionedRow(QStringLiteral("Weight"), weight_, this));

    size_ = new controls::ValueSlider(controls::SliderOptions::stepped(24, 600, 1, QString()).readWith(
        [](double points) { return QStringLiteral("%1pt").arg(qlonglong(points)); }, 36));
    bindings.bind(size_, bind::field(editor, &Slide::textFontSize));
    column->addWidget(captionedRow(QStringLiteral("Font size"), size_, this));

    auto* colorRow = new QWidget(this);
    auto* colorLayout = new QHBoxLayout(colorRow);
    colorLayout->setContentsMargins(0, 0, 0, 0);
    colorLayout->setSpacing(8);
    QLabel* colorLabel = controls::captionLabel(QStringLiteral("Text Color"), colorRow);
    {
        QPalette palette = colorLabel->palette();
        palette.setColor(QPalette::WindowText, Theme::textPrimary());
        colorLabel->setPalette(palette);
    }
    colorLayout->addWidget(colorLabel);
    colorLayout->addStretch(1);
    color_ = new controls::ColorWell(Qt::white, colorRow);
    color_->setAccessibleName(QStringLiteral("Text Color"));
    colorLayout->addWidget(color_);
    bindings.bind(color_, bind::field(editor, &Slide::textColor));
    column->addWidget(colorRow);
}

bool OpeningTextControls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == font_->list()->window()) editor_.setOpeningSlideFontPreview(std::nullopt);
    return QWidget::eventFilter(watched, event);
}

OpeningTextPositionControls::OpeningTextPositionControls(EditorState& editor, PanelBindings& bindings,
                                                         QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(controls::captionLabel(QStringLiteral("Text position"), this));

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    const Binding<Point> position = bind::field(editor, &Slide::textPosition);
    const auto axis = [&](const QString& name, double Point::*coordinate) {
        QLabel* label = controls::captionLabel(name, this);
        label->setFont(controls::caption2Font());
        label->setFixedWidth(12);
        label->setAlignment(Qt::AlignCenter);
        row->addWidget(label, 0, Qt::AlignVCenter);
        // Fine enough that a drag stores fractions, not a few rounded places.
        auto* slider =
            new controls::ValueSlider(controls::SliderOptions::stepped(0, 1, 1.0 / 10000, QString()).readWith({}, 0), this);
        slider->setAccessibleName(name);
        row->addWidget(slider, 1, Qt::AlignVCenter);
        bindings.bind(slider, position.member(coordinate));
        return slider;
    };
    x_ = axis(QStringLiteral("X"), &Point::x);
    y_ = axis(QStringLiteral("Y"), &Point::y);
    auto* center = plainSymbolButton(QStringLiteral("arrow.counterclockwise"), 9, Theme::textSecondary(),
                                     QStringLiteral("Center text"), this);
    center->setAccessibleName(QStringLiteral("Center text"));
    center_ = center;
    row->addWidget(center_, 0, Qt::AlignVCenter);
    connect(center_, &QAbstractButton::clicked, &bindings, [position] { position.write(Point{0.5, 0.5}); });
    column->addLayout(row);
}

}  // namespace zelvo
