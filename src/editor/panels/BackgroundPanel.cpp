#include "editor/panels/BackgroundPanel.h"

#include "compositor/ImagePalette.h"
#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/kit/BackgroundWork.h"
#include "editor/kit/MediaChooser.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/PanelRows.h"
#include "editor/panels/PresentationSliders.h"
#include "editor/panels/TileGrid.h"
#include "editor/panels/WallpaperGrid.h"
#include "platform/core/UserDefaults.h"
#include "platform/image/ImageDecoder.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <system_error>
#include <variant>

namespace zelvo {

namespace {

using Type = BackgroundSettings::BackgroundType;
using Style = BackgroundSettings::AnimatedGradientStyle;

const std::vector<Type> kTypes{Type::wallpaper, Type::gradient, Type::color, Type::image};
// Wells of 36 px, 10 px apart, in the panel's 250 px between its insets.
constexpr std::size_t kWellsPerLine = 5;

QWidget* tabColumn(int spacing, QWidget* parent) {
    auto* tab = new QWidget(parent);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return tab;
}

QLabel* fileNameLabel(QWidget* parent, bool primary) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(controls::captionFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, primary ? Theme::textPrimary() : Theme::textSecondary());
    label->setPalette(palette);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

std::vector<QColor> displayColors(const std::vector<CodableColor>& colors) {
    std::vector<QColor> out;
    for (const CodableColor& c : colors) out.push_back(controls::toQColor(c));
    return out;
}

void backgroundChanged(EditorState& editor, AnalyticsProperties properties) {
    trackUsage(editor, AnalyticsEvent::backgroundChanged, properties);
}

}  // namespace

const std::array<AnimatedGradientPreset, 6>& BackgroundPanel::animatedGradientPresets() {
    static const std::array<AnimatedGradientPreset, 6> presets{{
        {"Aurora", Style::aurora, {{{0.16, 0.10, 0.42, 1}, {0.18, 0.32, 0.62, 1}, {0.20, 0.55, 0.58, 1}}}},
        {"Nebula", Style::aurora, {{{0.22, 0.10, 0.40, 1}, {0.45, 0.16, 0.52, 1}, {0.16, 0.22, 0.55, 1}}}},
        {"Dusk", Style::flow, {{{0.42, 0.16, 0.32, 1}, {0.60, 0.28, 0.30, 1}, {0.30, 0.18, 0.45, 1}}}},
        {"Tide", Style::flow, {{{0.08, 0.28, 0.42, 1}, {0.12, 0.42, 0.55, 1}, {0.10, 0.20, 0.40, 1}}}},
        {"Ember", Style::waves, {{{0.40, 0.16, 0.18, 1}, {0.55, 0.32, 0.18, 1}, {0.28, 0.14, 0.22, 1}}}},
        {"Meadow", Style::waves, {{{0.12, 0.32, 0.26, 1}, {0.18, 0.42, 0.40, 1}, {0.14, 0.28, 0.42, 1}}}},
    }};
    return presets;
}

std::vector<CodableColor> BackgroundPanel::presetColors(std::size_t stillPreset) {
    std::vector<CodableColor> out;
    for (const QColor& color : Theme::gradientPresets().at(stillPreset).colors)
        out.push_back(controls::fromQColor(color));
    return out;
}

BackgroundPanel::BackgroundPanel(EditorState& editor, const PanelServices& services,
                                 WallpaperLoader& wallpapers, bool embedded, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      services_(services),
      wallpapers_(wallpapers),
      bindings_(new PanelBindings(editor, this)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);

    typePicker_ = new controls::SegmentedPicker({QStringLiteral("Wallpaper"), QStringLiteral("Gradient"),
                                                 QStringLiteral("Color"), QStringLiteral("Image")});
    typePicker_->setTint(Theme::brandPrimary());
    bindings_->bindChoice(typePicker_, bind::field(editor, records::background, &BackgroundSettings::type),
                          kTypes);
    column->addWidget(panelInset(typePicker_, content, 12, 16));

    tabs_ = {buildWallpaperTab(), buildGradientTab(), buildColorTab(), buildImageTab()};
    for (QWidget* tab : tabs_) {
        tab->setParent(content);
        column->addWidget(tab);
    }
    column->addSpacing(16);
    column->addWidget(controls::divider(content));
    column->addSpacing(16);
    sliders_ = new PresentationSliders(editor, *bindings_, content);
    column->addWidget(sliders_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (embedded) {
        content->setParent(this);
        outer->addWidget(content);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        outer->addWidget(scroll);
    }

    bindings_->watch(&EditorState::backgroundChanged);
    bindings_->onRefresh([this] { refresh(); });
    bindings_->refresh();
}

QWidget* BackgroundPanel::buildWallpaperTab() {
    QWidget* tab = tabColumn(12, nullptr);
    wallpaperGrid_ = new WallpaperGrid(wallpapers_, services_.thumbnails);
    tab->layout()->addWidget(panelInset(wallpaperGrid_, tab));
    connect(wallpaperGrid_, &WallpaperGrid::wallpaperChosen, this, [this](const std::filesystem::path& file) {
        BackgroundSettings next = editor_.background();
        next.imageURL = file;
        next.type = Type::wallpaper;
        bind::record(editor_, records::background).write(next);
    });
    wallpaperAnimate_ = animateFromImageButton(tab);
    tab->layout()->addWidget(panelInset(wallpaperAnimate_, tab));
    return tab;
}

QWidget* BackgroundPanel::buildGradientTab() {
    QWidget* tab = tabColumn(10, nullptr);
    const Binding<BackgroundSettings> background = bind::record(editor_, records::background);

    auto* still = new TileGrid;
    for (std::size_t i = 0; i < Theme::gradientPresets().size(); ++i) {
        const GradientPreset& preset = Theme::gradientPresets()[i];
        auto* tile =
            new SwatchTile({preset.colors.begin(), preset.colors.end()}, QString::fromUtf8(preset.name));
        connect(tile, &QAbstractButton::clicked, this, [this, background, i] {
            BackgroundSettings next = editor_.background();
            next.gradientColors = presetColors(i);
            next.animatedGradient.reset();
            background.write(next);
            backgroundChanged(editor_, {{"type", std::string("gradient_preset")},
                                        {"preset", std::string(Theme::gradientPresets()[i].name)}});
        });
        still->addTile(tile);
        gradientTiles_.push_back(tile);
    }
    tab->layout()->addWidget(panelInset(still, tab));

    auto* heading = new QWidget;
    auto* headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->setSpacing(5);
    auto* sign = new QLabel(heading);
    sign->setPixmap(
        uiSymbolPixmap(QStringLiteral("sparkles"), 11, Theme::brandPrimary(), devicePixelRatioF()));
    headingLayout->addWidget(sign);
    headingLayout->addWidget(rowLabel(QStringLiteral("Animated"), true, heading));
    headingLayout->addStretch(1);
    tab->layout()->addWidget(panelInset(heading, tab, 0, 2));

    auto* animated = new TileGrid;
    for (const AnimatedGradientPreset& preset : animatedGradientPresets()) {
        auto* tile = new SwatchTile(displayColors({preset.colors.begin(), preset.colors.end()}),
                                    QString::fromUtf8(preset.name));
        tile->setBadged(true);
        connect(tile, &QAbstractButton::clicked, this, [this, background, &preset] {
            BackgroundSettings next = editor_.background();
            next.type = Type::gradient;
            next.gradientColors = {preset.colors.begin(), preset.colors.end()};
            next.animatedGradient = preset.style;
            background.write(next);
            backgroundChanged(
                editor_, {{"type", std::string("animated_gradient")}, {"preset", std::string(preset.name)}});
        });
        animated->addTile(tile);
        animatedTiles_.push_back(tile);
    }
    tab->layout()->addWidget(panelInset(animated, tab));

    // The wells, then "+", in lines that wrap within the panel's width.
    gradientWellRow_ = new QWidget;
    auto* wells = new QGridLayout(gradientWellRow_);
    wells->setContentsMargins(0, 0, 0, 0);
    wells->setSpacing(10);
    wells->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    addGradientColor_ = symbolButton({}, QStringLiteral("plus"), 12, Theme::textSecondary(), gradientWellRow_);
    addGradientColor_->setFlat(true);
    addGradientColor_->setAccessibleName(QStringLiteral("Add gradient color"));
    connect(addGradientColor_, &QPushButton::clicked, this, [this, background] {
        BackgroundSettings next = editor_.background();
        next.gradientColors.push_back(kAddedGradientColor);
        background.write(next);
        backgroundChanged(editor_, {{"type", std::string("gradient_color_added")}});
    });
    wells->addWidget(addGradientColor_, 0, 0);
    tab->layout()->addWidget(panelInset(gradientWellRow_, tab));
    return tab;
}

void BackgroundPanel::rebuildGradientWells(std::size_t count) {
    // Only the row of wells follows the number of colours; the rest of the panel stays.
    for (controls::ColorWell* well : gradientWells_) {
        well->hide();
        well->deleteLater();
    }
    gradientWells_.clear();
    auto* grid = static_cast<QGridLayout*>(gradientWellRow_->layout());
    const auto place = [grid](QWidget* widget, std::size_t at) {
        grid->addWidget(widget, static_cast<int>(at / kWellsPerLine), static_cast<int>(at % kWellsPerLine));
    };
    grid->removeWidget(addGradientColor_);
    place(addGradientColor_, count);
    for (std::size_t i = 0; i < count; ++i) {
        auto* well = new controls::ColorWell(Qt::white, gradientWellRow_);
        well->setFixedWidth(36);
        well->setAccessibleName(QStringLiteral("Gradient color %1").arg(i + 1));
        place(well, i);
        const Binding<CodableColor> element(
            editor_,
            [i](const EditorState& e) -> std::optional<CodableColor> {
                const std::vector<CodableColor>& colors = e.background().gradientColors;
                if (i >= colors.size()) return std::nullopt;
                return colors[i];
            },
            [i](EditorState& e, const CodableColor& color) {
                BackgroundSettings next = e.background();
                next.gradientColors[i] = color;
                e.setBackground(next);
            },
            {&EditorState::backgroundChanged}, records::background.extent);
        connect(well, &controls::ColorWell::colorChosen, this, [this, element, i](const QColor& color) {
            if (!color.isValid() || !element.available()) return;
            element.write(opaqueColor(color));
            backgroundChanged(
                editor_, {{"type", std::string("gradient_color")}, {"index", static_cast<std::int64_t>(i)}});
        });
        gradientWells_.push_back(well);
    }
}

QWidget* BackgroundPanel::buildColorTab() {
    QWidget* tab = tabColumn(12, nullptr);
    const Binding<CodableColor> color = bind::field(editor_, records::background, &BackgroundSettings::color);
    auto* presets = new TileGrid;
    for (const ColorPreset& preset : Theme::colorPresets()) {
        auto* tile = new SwatchTile({preset.color}, QString::fromUtf8(preset.name));
        tile->setOutlined(true);
        connect(tile, &QAbstractButton::clicked, this,
                [color, value = preset.color] { color.write(opaqueColor(value)); });
        presets->addTile(tile);
        colorTiles_.push_back(tile);
    }
    tab->layout()->addWidget(panelInset(presets, tab));

    auto* custom = new QWidget;
    auto* customLayout = new QHBoxLayout(custom);
    customLayout->setContentsMargins(0, 0, 0, 0);
    customLayout->addWidget(rowLabel(QStringLiteral("Custom"), false, custom));
    customLayout->addStretch(1);
    customColor_ = new controls::ColorWell(Qt::black, custom);
    customColor_->setFixedWidth(40);
    customColor_->setAccessibleName(QStringLiteral("Custom"));
    customLayout->addWidget(customColor_);
    bindings_->bind(customColor_, color);
    tab->layout()->addWidget(panelInset(custom, tab));
    return tab;
}

QWidget* BackgroundPanel::buildImageTab() {
    QWidget* tab = tabColumn(10, nullptr);
    const Binding<BackgroundSettings> background = bind::record(editor_, records::background);

    auto* current = new QWidget;
    auto* currentLayout = new QHBoxLayout(current);
    currentLayout->setContentsMargins(0, 0, 0, 0);
    currentImage_ = new WallpaperTile({}, services_.thumbnails, current);
    currentImage_->setFixedSize(60, 40);
    currentImage_->setCornerRadius(4);
    currentImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    currentLayout->addWidget(currentImage_);
    currentImageName_ = fileNameLabel(current, false);
    currentLayout->addWidget(currentImageName_, 1);
    removeImage_ = symbolButton({}, QStringLiteral("xmark.circle.fill"), 12, Theme::textSecondary(), current);
    removeImage_->setFlat(true);
    removeImage_->setAccessibleName(QStringLiteral("Remove image"));
    connect(removeImage_, &QPushButton::clicked, this, [this, background] {
        BackgroundSettings next = editor_.background();
        next.imageURL.reset();
        background.write(next);
        backgroundChanged(editor_, {{"type", std::string("image_removed")}});
    });
    currentLayout->addWidget(removeImage_);
    currentImageRow_ = panelInset(current, tab);
    tab->layout()->addWidget(currentImageRow_);
    imageAnimate_ = animateFromImageButton(tab);
    tab->layout()->addWidget(panelInset(imageAnimate_, tab));

    recentBlock_ = tabColumn(6, tab);
    recentBlock_->layout()->addWidget(
        panelInset(controls::captionLabel(QStringLiteral("Recent"), nullptr), recentBlock_));
    recentButton_ = new QPushButton;
    recentButton_->setFlat(true);
    recentButton_->setFixedHeight(38);
    recentButton_->setCursor(Qt::PointingHandCursor);
    auto* recentLayout = new QHBoxLayout(recentButton_);
    recentLayout->setContentsMargins(0, 2, 0, 2);
    recentLayout->setSpacing(8);
    recentThumbnail_ = new WallpaperTile({}, services_.thumbnails, recentButton_);
    recentThumbnail_->setFixedSize(50, 34);
    recentThumbnail_->setCornerRadius(4);
    recentThumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);
    recentLayout->addWidget(recentThumbnail_);
    recentName_ = fileNameLabel(recentButton_, true);
    recentName_->setAttribute(Qt::WA_TransparentForMouseEvents);
    recentLayout->addWidget(recentName_, 1);
    connect(recentButton_, &QPushButton::clicked, this, [this, background] {
        const std::optional<std::filesystem::path> recent = recentFile();
        if (!recent) return;
        BackgroundSettings next = editor_.background();
        next.imageURL = *recent;
        next.type = Type::image;
        background.write(next);
        trackUsage(editor_, AnalyticsEvent::backgroundImagePersisted);
    });
    recentBlock_->layout()->addWidget(panelInset(recentButton_, recentBlock_));
    tab->layout()->addWidget(recentBlock_);

    chooseImage_ = new QPushButton(QStringLiteral("Choose Image…"));
    chooseImage_->setEnabled(services_.media != nullptr);
    connect(chooseImage_, &QPushButton::clicked, this, &BackgroundPanel::chooseImageFile);
    tab->layout()->addWidget(panelInset(chooseImage_, tab));
    imageRefusal_ = new QLabel(tab);
    imageRefusal_->setTextFormat(Qt::PlainText);
    imageRefusal_->setWordWrap(true);
    imageRefusal_->setFont(controls::captionFont());
    QPalette refusalPalette = imageRefusal_->palette();
    refusalPalette.setColor(QPalette::WindowText, Theme::textSecondary());
    imageRefusal_->setPalette(refusalPalette);
    imageRefusal_->hide();
    tab->layout()->addWidget(panelInset(imageRefusal_, tab));
    return tab;
}

void BackgroundPanel::chooseImageFile() {
    if (services_.media == nullptr) return;
    services_.media->choose(kit::MediaKind::image, this, [this](std::optional<std::filesystem::path> file) {
        if (!file) return;
        imageRefusal_->hide();
        chooseImage_->setEnabled(false);
        // Decoded off the main thread as the canvas will decode it: a picture too large, a
        // decompression bomb or a file that stops after its header is refused here, in words,
        // instead of falling back to the default background without a word.
        kit::runInBackground(
            this,
            [file = *file] {
                (void)decodeImageFile(file);
                return file;
            },
            [this, name = QString::fromStdString(file->filename().string())](
                kit::Outcome<std::filesystem::path> outcome) {
                chooseImage_->setEnabled(true);
                if (auto* failure = std::get_if<QString>(&outcome)) {
                    imageRefusal_->setText(
                        QStringLiteral("\u201c%1\u201d can't be used as the background. %2")
                            .arg(name, *failure));
                    imageRefusal_->show();
                    return;
                }
                useChosenImage(std::get<std::filesystem::path>(outcome));
            },
            QStringLiteral("The picture could not be read."));
    });
}

void BackgroundPanel::useChosenImage(const std::filesystem::path& file) {
    BackgroundSettings next = editor_.background();
    next.imageURL = file;
    next.type = Type::image;
    bind::record(editor_, records::background).write(next);
    editor_.preferences().store().setString(kLastBackgroundImageKey, file.string());
    backgroundChanged(editor_, {{"type", std::string("image")}});
    refresh();
}

std::optional<std::filesystem::path> BackgroundPanel::recentFile() const {
    const std::string stored = editor_.preferences().store().stringValue(kLastBackgroundImageKey, "");
    if (stored.empty()) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::exists(stored, error)) return std::nullopt;
    return std::filesystem::path(stored);
}

QPushButton* BackgroundPanel::animateFromImageButton(QWidget* parent) {
    auto* button = symbolButton(QStringLiteral("Animate from image"), QStringLiteral("sparkles"), 11,
                                Theme::brandPrimary(), parent);
    connect(button, &QPushButton::clicked, this, [this] {
        if (const std::optional<std::filesystem::path> file = editor_.background().imageURL)
            animateFromImage(*file);
    });
    return button;
}

QPushButton* BackgroundPanel::animateButton(BackgroundSettings::BackgroundType type) const {
    return type == Type::image ? imageAnimate_ : wallpaperAnimate_;
}

void BackgroundPanel::animateFromImage(const std::filesystem::path& file) {
    // Decoding a large picture takes longer than a frame: sample it on a worker.
    QPointer<BackgroundPanel> self(this);
    QThreadPool::globalInstance()->start([self, file] {
        std::vector<CodableColor> colors = ImagePalette::colors(file, 3, 2);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, colors = std::move(colors)] {
                if (!self || colors.empty()) return;
                BackgroundSettings next = self->editor_.background();
                next.gradientColors = colors;
                next.animatedGradient = Style::aurora;
                next.type = Type::gradient;
                bind::record(self->editor_, records::background).write(next);
                backgroundChanged(self->editor_, {{"type", std::string("animated_gradient_from_image")}});
            },
            Qt::QueuedConnection);
    });
}

void BackgroundPanel::refresh() {
    const BackgroundSettings& background = editor_.background();
    for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setVisible(kTypes[i] == background.type);

    wallpaperGrid_->setSelectedFile(background.imageURL);
    wallpaperAnimate_->parentWidget()->setVisible(background.imageURL.has_value());

    for (std::size_t i = 0; i < gradientTiles_.size(); ++i)
        gradientTiles_[i]->setMarked(background.gradientColors == presetColors(i));
    for (std::size_t i = 0; i < animatedTiles_.size(); ++i) {
        const AnimatedGradientPreset& preset = animatedGradientPresets()[i];
        animatedTiles_[i]->setMarked(
            background.animatedGradient == preset.style &&
            background.gradientColors ==
                std::vector<CodableColor>(preset.colors.begin(), preset.colors.end()));
    }
    if (gradientWells_.size() != background.gradientColors.size())
        rebuildGradientWells(background.gradientColors.size());
    for (std::size_t i = 0; i < gradientWells_.size(); ++i)
        gradientWells_[i]->setColor(controls::toQColor(background.gradientColors[i]));

    const bool hasImage = background.imageURL.has_value();
    currentImageRow_->setVisible(hasImage);
    imageAnimate_->parentWidget()->setVisible(hasImage);
    if (hasImage) {
        currentImage_->setFile(*background.imageURL);
        currentImageName_->setText(QString::fromStdString(background.imageURL->filename().string()));
    }
    const std::optional<std::filesystem::path> recent = hasImage ? std::nullopt : recentFile();
    recentBlock_->setVisible(recent.has_value());
    if (recent) {
        recentThumbnail_->setFile(*recent);
        recentName_->setText(QString::fromStdString(recent->filename().string()));
    }
}

}  // namespace zelvo
