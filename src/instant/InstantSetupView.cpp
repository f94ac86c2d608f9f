#include "instant/InstantSetupView.h"

#include "accounts/AnalyticsService.h"
#include "capture/CameraService.h"
#include "compositor/MaskShapes.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSlider.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/image/ImageDecoder.h"
#include "platform/ui/UiSymbols.h"
#include "recording/RecordingCoordinator.h"
#include "state/AppState.h"
#include "state/EditorPreferences.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QLineF>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QShortcut>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

namespace zelvo {

namespace fs = std::filesystem;
using Type = BackgroundSettings::BackgroundType;

namespace {

// A setting's slider: its name before the track, `divisions` steps across the range, the number after it.
controls::ValueSlider* setupSlider(const QString& caption, double lower, double upper, int divisions,
                                   std::function<QString(double)> readout, QWidget* parent) {
    controls::SliderOptions options =
        controls::SliderOptions::stepped(lower, upper, (upper - lower) / divisions, QStringLiteral("%.2f"))
            .captioned(caption)
            .toned(controls::SliderOptions::Tone::secondary);
    options.captionTone = controls::SliderOptions::Tone::primary;
    options.readoutWidth = controls::SliderOptions::kContinuousReadoutWidth;
    options.spacing = 8;
    if (readout) options.readout = std::move(readout);
    return new controls::ValueSlider(options, parent);
}

constexpr int kMaxWallpapers = 27;
constexpr int kSwatchColumns = 9;
constexpr int kSwatchWidth = 46;
constexpr std::uintmax_t kMaxMaskFileBytes = 10u << 20;
constexpr int kMaxMaskSide = 512;
const char* const kTypeTitles[] = {"Wallpaper", "Gradient", "Color", "Image"};

QColor grey(double level, double alpha = 1) {
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

QColor white(double alpha) { return grey(1, alpha); }

CodableColor codable(const QColor& color) {
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), 1};
}

// The wheel over a slider of a scrolling box scrolls the box; the slider keeps its value, which
// only a drag or the keys change.
class WheelScrollsBox final : public QObject {
public:
    WheelScrollsBox(QScrollArea& box) : QObject(&box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
        QCoreApplication::sendEvent(box_.verticalScrollBar(), event);
        return true;
    }

private:
    QScrollArea& box_;
};

QLabel* plainLabel(const QString& text, QWidget* parent, double alpha = 0.7) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, white(alpha));
    label->setPalette(palette);
    return label;
}

// A picked background or shape: a small rounded tile that paints its own content.
class Swatch final : public QAbstractButton {
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    Swatch(QSize size, double radius, Painter paint, QWidget* parent)
        : QAbstractButton(parent), radius_(radius), paint_(std::move(paint)) {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
    }
    void setSelected(bool selected) {
        selected_ = selected;
        update();
    }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QPainterPath clip;
        clip.addRoundedRect(box, radius_, radius_);
        p.save();
        p.setClipPath(clip);
        paint_(p, box);
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.setPen(selected_ ? QPen(Theme::brandPrimary(), 2) : QPen(white(0.12), 1));
        p.drawRoundedRect(box, radius_, radius_);
    }

private:
    double radius_;
    Painter paint_;
    bool selected_ = false;
};

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(white(0.2).name(QColor::HexArgb)));
    return line;
}

QSize swatchSize() { return {kSwatchWidth, static_cast<int>(std::lround(kSwatchWidth / 1.6))}; }

using Thumbnails = std::shared_ptr<std::map<fs::path, QImage>>;

// A swatch showing a picture file, decoded at its size off the main thread the first time it shows.
Swatch* pictureSwatch(const fs::path& file, PreviewWorkers& workers, const Thumbnails& thumbnails, QWidget* parent) {
    auto thumbnail = std::make_shared<QImage>();
    const auto known = thumbnails->find(file);
    if (known != thumbnails->end()) *thumbnail = known->second;
    auto* swatch = new Swatch(
        swatchSize(), 5,
        [thumbnail](QPainter& p, const QRectF& box) {
            p.fillRect(box, grey(0.2));
            if (!thumbnail->isNull()) p.drawImage(box, *thumbnail);
        },
        parent);
    if (known != thumbnails->end()) return swatch;
    auto* watcher = new QFutureWatcher<QImage>(swatch);
    QObject::connect(watcher, &QFutureWatcher<QImage>::finished, swatch, [watcher, thumbnail, swatch, thumbnails, file] {
        *thumbnail = watcher->result();
        (*thumbnails)[file] = *thumbnail;
        swatch->update();
    });
    watcher->setFuture(
        workers.run([file](const PreviewWorkers::Stopping&) -> QImage {
            try {
                return decodeImageFileAtSize(file, QSize(92, 58), Qt::KeepAspectRatioByExpanding);
            } catch (const std::exception&) {
                return {};
            }
        }));
    return swatch;
}

}  // namespace

std::vector<fs::path> instantWallpapers(const std::vector<fs::path>& folders, const std::vector<fs::path>& bundled) {
    static const std::vector<std::string> kExtensions{".png", ".jpg", ".jpeg", ".heic", ".tif", ".tiff", ".webp"};
    std::vector<fs::path> found;
    for (const fs::path& folder : folders) {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (!it->is_regular_file(error)) continue;
            std::string extension = it->path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end())
                found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    found.insert(found.end(), bundled.begin(), bundled.end());
    if (found.size() > kMaxWallpapers) found.resize(kMaxWallpapers);
    return found;
}

Data instantMaskImageBytes(const fs::path& file) {
    std::error_code error;
    const auto bytes = fs::file_size(file, error);
    if (error) throw Error("InstantMask", 1, "The image could not be read: " + error.message());
    if (bytes > kMaxMaskFileBytes) throw Error("InstantMask", 2, "The image is larger than 10 MB.");
    QImage image = decodeImageFile(file, ImageDecodeLimits{4096LL * 4096, 4096}).toQImage();
    if (image.isNull()) throw Error("InstantMask", 3, "The image could not be read.");
    if (image.width() > kMaxMaskSide || image.height() > kMaxMaskSide)
        image = image.scaled(kMaxMaskSide, kMaxMaskSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Data(png.begin(), png.end());
}

InstantSetupView::InstantSetupView(AppState& state, InstantSetupServices services, QWidget* parent)
    : QWidget(parent), state_(state), services_(std::move(services)) {
    setObjectName(QStringLiteral("instantSetupView"));
    setAutoFillBackground(false);
    layout_ = loadInstantLayout(state_.editorPreferences(), state_.editorState().cursorSettings());
    // With no wallpaper to choose from, a wallpaper look is drawn as the gradient a missing picture
    // gets: the setup shows that gradient as what it is, and a take stores it.
    if (layout_.background.type == Type::wallpaper && services_.wallpapers.empty()) {
        layout_.background.type = Type::gradient;
        layout_.background.gradientColors = BackgroundSettings{}.gradientColors;
        layout_.background.animatedGradient.reset();
    }
    const bool editing = state_.instantSetupEditingDefault();

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    auto* holder = new QWidget(this);
    holder->setMaximumWidth(520);
    holder->setLayout(column);
    outer->addStretch();
    outer->addWidget(holder, 1);
    outer->addStretch();

    buildHeading(*column, *holder, editing);
    canvas_ = new InstantPreviewCanvas(*this, holder);
    column->addWidget(canvas_, 0, Qt::AlignHCenter);
    column->addWidget(buildSettings(*holder), 1);
    column->addLayout(buildButtons(*holder, editing));

    if (services_.camera) {
        connect(services_.camera, &CameraService::previewImageChanged, this,
                [this] { canvas_->setCameraPicture(services_.camera->previewImage()); });
        canvas_->setCameraPicture(services_.camera->previewImage());
    }
    rebuildOptions();
    rebuildShapes();
    refreshControls();
}

// The title, and while the default is edited, what it is for.
void InstantSetupView::buildHeading(QVBoxLayout& column, QWidget& holder, bool editing) {
    title_ = plainLabel(editing ? QStringLiteral("Instant default layout") : QStringLiteral("Set up your recording"),
                        &holder, 1);
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.45);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    column.addWidget(title_, 0, Qt::AlignHCenter);
    if (editing) {
        subtitle_ = plainLabel(QStringLiteral("This is how Instant recordings will look. Adjust it once \u2014 every "
                                              "instant recording uses it until you edit it again."),
                               &holder, 0.55);
        subtitle_->setWordWrap(true);
        subtitle_->setAlignment(Qt::AlignHCenter);
        subtitle_->setMaximumWidth(460);
        // Centred by stretches, so the column asks its wrapped height at the width it gets.
        auto* subtitleRow = new QHBoxLayout;
        subtitleRow->addStretch();
        subtitleRow->addWidget(subtitle_, 1);
        subtitleRow->addStretch();
        column.addLayout(subtitleRow);
    }
}

// The scrolling box of the background, camera and click settings.
QScrollArea* InstantSetupView::buildSettings(QWidget& holder) {
    auto* scroll = new QScrollArea(&holder);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* controlsHost = new QWidget;
    QPalette surface = scroll->palette();
    surface.setColor(QPalette::Window, Theme::surfaceBase());
    surface.setColor(QPalette::Base, Theme::surfaceBase());
    // The chosen segment, the sliders and the switches all wear the brand's colour.
    surface.setColor(QPalette::Highlight, Theme::brandPrimary());
    controlsHost->setPalette(surface);
    controlsHost->setAutoFillBackground(true);
    auto* controls = new QVBoxLayout(controlsHost);
    controls->setContentsMargins(24, 4, 24, 4);
    controls->setSpacing(12);
    scroll->setWidget(controlsHost);
    scroll->viewport()->setPalette(surface);
    scroll->viewport()->setAutoFillBackground(true);

    buildBackgroundControls(*controls, *controlsHost);
    buildCameraSection(*controls, *controlsHost);
    controls->addWidget(divider(controlsHost));
    clickHighlight_ = new controls::PanelToggleRow(QStringLiteral("Highlight clicks"), layout_.clickHighlight,
                                                   controlsHost);
    connect(clickHighlight_, &controls::PanelToggleRow::toggled, this, &InstantSetupView::setClickHighlight);
    controls->addWidget(clickHighlight_);
    controls->addStretch();
    settingsBox_ = scroll;
    auto* wheel = new WheelScrollsBox(*scroll);
    for (QSlider* slider : controlsHost->findChildren<QSlider*>()) slider->installEventFilter(wheel);
    return scroll;
}

void InstantSetupView::buildBackgroundControls(QVBoxLayout& controls, QWidget& host) {
    auto* typeRow = new QHBoxLayout;
    auto* typeLabel = plainLabel(QStringLiteral("Background"), &host);
    typeLabel->setFixedWidth(110);
    typeRow->addWidget(typeLabel);
    typePicker_ = new controls::SegmentedPicker(
        {QString::fromLatin1(kTypeTitles[0]), QString::fromLatin1(kTypeTitles[1]), QString::fromLatin1(kTypeTitles[2]),
         QString::fromLatin1(kTypeTitles[3])},
        &host);
    typePicker_->setTint(Theme::brandPrimary());
    connect(typePicker_, &controls::SegmentedPicker::currentIndexChanged, this,
            [this](int index) { chooseBackgroundType(static_cast<Type>(index)); });
    typeRow->addWidget(typePicker_, 1);
    controls.addLayout(typeRow);

    options_ = new QWidget(&host);
    optionsGrid_ = new QGridLayout(options_);
    optionsGrid_->setContentsMargins(0, 0, 0, 0);
    optionsGrid_->setHorizontalSpacing(5);
    optionsGrid_->setVerticalSpacing(5);
    controls.addWidget(options_);

    padding_ = setupSlider(QStringLiteral("Padding"), 0, 0.15, 150, controls::percentText, &host);
    padding_->setValue(layout_.background.contentPadding);
    connect(padding_, &controls::ValueSlider::valueEdited, this, &InstantSetupView::setPadding);
    controls.addWidget(padding_);
    containerShadow_ = new controls::PanelToggleRow(QStringLiteral("Container shadow"), layout_.containerShadow,
                                                    &host);
    connect(containerShadow_, &controls::PanelToggleRow::toggled, this, &InstantSetupView::setContainerShadow);
    controls.addWidget(containerShadow_);
}

void InstantSetupView::buildCameraSection(QVBoxLayout& controls, QWidget& host) {
    cameraSection_ = new QWidget(&host);
    cameraSection_->setObjectName(QStringLiteral("cameraSection"));
    auto* camera = new QVBoxLayout(cameraSection_);
    camera->setContentsMargins(0, 0, 0, 0);
    camera->setSpacing(12);
    camera->addWidget(divider(cameraSection_));
    camera->addWidget(plainLabel(QStringLiteral("Camera shape"), cameraSection_));
    auto* shapes = new QWidget(cameraSection_);
    shapeGrid_ = new QGridLayout(shapes);
    shapeGrid_->setContentsMargins(0, 0, 0, 0);
    shapeGrid_->setSpacing(8);
    camera->addWidget(shapes);
    corner_ = setupSlider(QStringLiteral("Corner radius"), 0, kMaxCameraCornerFraction, 100, {}, cameraSection_);
    corner_->setValue(layout_.cameraCornerFraction);
    corner_->setObjectName(QStringLiteral("cornerRadiusRow"));
    connect(corner_, &controls::ValueSlider::valueEdited, this, &InstantSetupView::setCornerFraction);
    camera->addWidget(corner_);
    cameraSize_ = setupSlider(QStringLiteral("Camera size"), kMinCameraSize, kMaxCameraSize, 100, {}, cameraSection_);
    cameraSize_->setValue(layout_.cameraSize);
    connect(cameraSize_, &controls::ValueSlider::valueEdited, this, &InstantSetupView::setCameraSize);
    camera->addWidget(cameraSize_);
    cameraShadow_ = new controls::PanelToggleRow(QStringLiteral("Camera shadow"), layout_.cameraShadow, cameraSection_);
    connect(cameraShadow_, &controls::PanelToggleRow::toggled, this, &InstantSetupView::setCameraShadow);
    camera->addWidget(cameraShadow_);
    controls.addWidget(cameraSection_);
}

// Back or Cancel, and Start Recording or Save Default.
QHBoxLayout* InstantSetupView::buildButtons(QWidget& holder, bool editing) {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->setContentsMargins(0, 0, 0, 4);
    auto* left = new QPushButton(editing ? QStringLiteral("Cancel") : QStringLiteral("Back"), &holder);
    left->setObjectName(QStringLiteral("leftButton"));
    left->setCursor(Qt::PointingHandCursor);
    left->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px;"
                                       " padding: 9px 16px; }")
                            .arg(white(0.7).name(QColor::HexArgb), white(0.08).name(QColor::HexArgb)));
    connect(left, &QPushButton::clicked, this, &InstantSetupView::leave);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &InstantSetupView::leave);
    auto* right = new QPushButton(editing ? QStringLiteral("Save Default") : QStringLiteral("\u25CF  Start Recording"),
                                  &holder);
    right->setObjectName(QStringLiteral("rightButton"));
    right->setCursor(Qt::PointingHandCursor);
    QFont strong = right->font();
    strong.setWeight(QFont::DemiBold);
    right->setFont(strong);
    if (editing) {
        right->setStyleSheet(QStringLiteral("QPushButton { color: black; background: %1; border: none; border-radius: 8px;"
                                            " padding: 9px 24px; }")
                                 .arg(Theme::brandPrimary().name()));
        connect(right, &QPushButton::clicked, this, &InstantSetupView::saveDefault);
    } else {
        right->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(255,59,48,0.22);"
                                            " border: 1px solid rgba(255,59,48,0.5); border-radius: 8px;"
                                            " padding: 9px 24px; }"));
        connect(right, &QPushButton::clicked, this, &InstantSetupView::start);
    }
    leftButton_ = left;
    rightButton_ = right;
    buttons->addStretch();
    buttons->addWidget(left);
    buttons->addWidget(right);
    buttons->addStretch();
    return buttons;
}

// The previews' work may use what the program tears down after the screen: it ends here.
InstantSetupView::~InstantSetupView() { previewWorkers_.stop(); }

bool InstantSetupView::hasCamera() const { return services_.hasCamera && services_.hasCamera(); }

double InstantSetupView::storedCameraPadding() const { return state_.editorPreferences().loadPreferredCameraPadding(); }

QWidget* InstantSetupView::cornerRadiusRow() const { return corner_; }

bool InstantSetupView::projectIsOpen() const {
    return state_.instantSetupEditingDefault() && state_.instantSetupReturnPhase().kind == AppPhase::Kind::editing;
}

void InstantSetupView::track(AnalyticsEvent event, const AnalyticsProperties& properties) {
    if (services_.analytics) services_.analytics->track(event, properties);
}

void InstantSetupView::storeBackground() {
    // The Instant look is stored apart: neither an open project nor the next Edit take takes it on.
    state_.editorPreferences().persistInstantBackground(layout_.background);
}

void InstantSetupView::chooseBackgroundType(Type type) {
    layout_.background.type = type;
    storeBackground();
    track(AnalyticsEvent::instantBackgroundChanged, {{"type", std::string(kTypeTitles[static_cast<int>(type)])}});
    rebuildOptions();
    refreshControls();
}

void InstantSetupView::applyBackground(const BackgroundSettings& background, AnalyticsEvent event,
                                       const std::string& type, const std::optional<std::string>& name) {
    layout_.background = background;
    storeBackground();
    AnalyticsProperties properties{{"type", type}};
    if (name) properties["name"] = *name;
    track(event, properties);
    rebuildOptions();
    refreshControls();
}

void InstantSetupView::setPadding(double padding) {
    layout_.background.contentPadding = padding;
    storeBackground();
    canvas_->refresh();
}

void InstantSetupView::setContainerShadow(bool on) {
    layout_.containerShadow = on;
    state_.editorPreferences().store().setBool(PreferenceKey::instantContainerShadow, on);
    layout_.background.contentShadowOpacity = on ? 0.85 : 0;
    storeBackground();
    canvas_->refresh();
}

void InstantSetupView::selectShape(const MaskShape& shape) {
    layout_.cameraMask = shape;
    track(AnalyticsEvent::instantCameraShapeChanged, {{"shape", std::string(shape.displayName())}});
    persistCamera();
    rebuildShapes();
    refreshControls();
}

void InstantSetupView::uploadMaskImage() {
    if (!services_.chooseImage) return;
    const auto file = services_.chooseImage(this);
    if (!file) return;
    try {
        layout_.cameraMask = MaskShape::image(instantMaskImageBytes(*file));
    } catch (const Error& e) {
        state_.setErrorMessage(e.description());
        return;
    }
    track(AnalyticsEvent::instantCameraShapeChanged, {{"shape", std::string("image")}});
    persistCamera();
    rebuildShapes();
    refreshControls();
}

void InstantSetupView::setCornerFraction(double fraction) {
    layout_.cameraCornerFraction = std::clamp(fraction, 0.0, kMaxCameraCornerFraction);
    persistCamera();
    canvas_->refresh();
}

void InstantSetupView::setCameraSize(double size) {
    layout_.cameraSize = std::clamp(size, kMinCameraSize, kMaxCameraSize);
    persistCamera();
    canvas_->refresh();
}

void InstantSetupView::setCameraShadow(bool on) {
    layout_.cameraShadow = on;
    state_.editorPreferences().store().setBool(PreferenceKey::instantCameraShadow, on);
    canvas_->refresh();
}

void InstantSetupView::setClickHighlight(bool on) {
    layout_.clickHighlight = on;
    CursorSettings cursor = state_.editorState().cursorSettings();
    cursor.clickHighlightEnabled = on;
    if (projectIsOpen()) {
        if (!state_.editorState().suppressPreferencePersistence()) state_.editorPreferences().persistCursor(cursor);
    } else {
        state_.editorState().setCursorSettings(cursor);
    }
    track(AnalyticsEvent::instantClickHighlightToggled, {{"enabled", on}});
}

void InstantSetupView::moveBubble(Point center, bool finished) {
    layout_.cameraPos = center;
    if (finished) persistCamera();
    canvas_->refresh();
}

void InstantSetupView::resizeBubble(double size, bool finished) {
    layout_.cameraSize = size;
    cameraSize_->setValue(size);
    if (finished) persistCamera();
    canvas_->refresh();
}

void InstantSetupView::persistCamera() { persistInstantCamera(state_.editorPreferences(), layout_); }

void InstantSetupView::saveDefault() {
    storeBackground();
    persistCamera();
    state_.editorPreferences().store().setBool(kInstantDefaultConfiguredKey, true);
    track(AnalyticsEvent::instantDefaultSaved);
    leave();
}

void InstantSetupView::start() {
    storeBackground();
    persistCamera();
    state_.editorPreferences().store().setBool(kInstantDefaultConfiguredKey, true);
    track(AnalyticsEvent::instantRecordStarted);
    const ScreenSourceKind source = state_.recordingCoordinator().sourceMode();
    if (source == ScreenSourceKind::device || source == ScreenSourceKind::importedVideo ||
        !services_.requestScreenPermission) {
        state_.startRecording();
        return;
    }
    QPointer<InstantSetupView> self(this);
    AppState* state = &state_;
    services_.requestScreenPermission(this, [self, state](bool authorized) {
        if (!self) return;
        if (authorized)
            state->startRecording();
        else
            state->setErrorMessage(std::string("Screen Recording permission is required."));
    });
}

void InstantSetupView::leave() {
    const AppPhase target = instantSetupExitPhase(state_.instantSetupEditingDefault(), state_.instantSetupReturnPhase());
    state_.setInstantSetupEditingDefault(false);
    state_.setInstantSetupReturnPhase(AppPhase::setup());
    state_.setPhase(target);
}

void InstantSetupView::rebuildOptions() {
    while (QLayoutItem* item = optionsGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const BackgroundSettings& bg = layout_.background;
    int index = 0;
    const auto place = [&](QWidget* widget) {
        optionsGrid_->addWidget(widget, index / kSwatchColumns, index % kSwatchColumns);
        ++index;
    };
    // A swatch of a named preset; a click applies `change` and makes `type` the background's.
    const auto addPreset = [&](std::string_view name, Swatch::Painter paint, bool selected,
                               std::function<void(BackgroundSettings&)> change, Type type, const char* typeName) {
        auto* swatch = new Swatch(swatchSize(), 5, std::move(paint), options_);
        swatch->setToolTip(QString::fromLatin1(name.data(), int(name.size())));
        swatch->setSelected(selected);
        connect(swatch, &QAbstractButton::clicked, this, [this, change = std::move(change), type, typeName] {
            BackgroundSettings next = layout_.background;
            change(next);
            next.type = type;
            applyBackground(next, AnalyticsEvent::instantBackgroundChanged, typeName);
        });
        place(swatch);
    };
    switch (bg.type) {
        case Type::wallpaper: {
            if (services_.wallpapers.empty()) {
                optionsGrid_->addWidget(plainLabel(QStringLiteral("No system wallpapers found"), options_, 0.5), 0, 0, 1,
                                        kSwatchColumns);
                break;
            }
            for (const fs::path& file : services_.wallpapers) {
                if (index >= kMaxWallpapers) break;
                auto* swatch = pictureSwatch(file, previewWorkers_, thumbnails_, options_);
                swatch->setToolTip(QString::fromStdString(file.stem().string()));
                swatch->setSelected(bg.type == Type::wallpaper && bg.imageURL == file);
                connect(swatch, &QAbstractButton::clicked, this, [this, file] {
                    BackgroundSettings next = layout_.background;
                    next.imageURL = file;
                    next.type = Type::wallpaper;
                    applyBackground(next, AnalyticsEvent::instantBackgroundChanged, "wallpaper", file.stem().string());
                });
                place(swatch);
            }
            break;
        }
        case Type::gradient:
            for (const GradientPreset& preset : Theme::gradientPresets()) {
                const std::vector<CodableColor> colors{codable(preset.colors[0]), codable(preset.colors[1])};
                addPreset(
                    preset.name,
                    [preset](QPainter& p, const QRectF& box) {
                        QLinearGradient g(box.topLeft(), box.bottomRight());
                        g.setColorAt(0, preset.colors[0]);
                        g.setColorAt(1, preset.colors[1]);
                        p.fillRect(box, g);
                    },
                    bg.gradientColors == colors, [colors](BackgroundSettings& next) { next.gradientColors = colors; },
                    Type::gradient, "gradient");
            }
            break;
        case Type::color:
            for (const ColorPreset& preset : Theme::colorPresets()) {
                const CodableColor color = codable(preset.color);
                addPreset(
                    preset.name, [preset](QPainter& p, const QRectF& box) { p.fillRect(box, preset.color); },
                    bg.color == color, [color](BackgroundSettings& next) { next.color = color; }, Type::color,
                    "color");
            }
            break;
        case Type::image: {
            auto* choose = new QPushButton(QStringLiteral("Choose Image\u2026"), options_);
            choose->setObjectName(QStringLiteral("chooseImageButton"));
            connect(choose, &QPushButton::clicked, this, [this] {
                if (!services_.chooseImage) return;
                const auto file = services_.chooseImage(this);
                if (!file) return;
                BackgroundSettings next = layout_.background;
                next.imageURL = *file;
                next.type = Type::image;
                applyBackground(next, AnalyticsEvent::instantBackgroundChanged, "image");
            });
            optionsGrid_->addWidget(choose, 0, 0, 1, 3);
            if (bg.imageURL) {
                optionsGrid_->addWidget(pictureSwatch(*bg.imageURL, previewWorkers_, thumbnails_, options_), 0, 3);
                auto* name = plainLabel(QString::fromStdString(bg.imageURL->filename().string()), options_, 0.6);
                optionsGrid_->addWidget(name, 0, 4, 1, 5);
            }
            break;
        }
    }
}

void InstantSetupView::rebuildShapes() {
    while (QLayoutItem* item = shapeGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::string selected(layout_.cameraMask.displayName());
    int index = 0;
    for (const MaskShape& shape : MaskShape::cameraPickerOptions()) {
        auto* tile = new Swatch(
            QSize(38, 38), 8,
            [shape](QPainter& p, const QRectF& box) {
                p.fillRect(box, white(0.06));
                const bool rect = shape.kind == MaskShape::Kind::rectangle;
                const QSizeF size = rect ? QSizeF(16, 28) : QSizeF(26, 26);
                const double fraction =
                    rect ? 0 : shape.kind == MaskShape::Kind::roundedRectangle ? 0.3 : 0.22;
                MaskShape drawn = shape;
                if (drawn.kind == MaskShape::Kind::roundedRectangle) drawn.radius = fraction * 26;
                QPainterPath path = maskShapePath(drawn, size.width(), size.height(),
                                                  fraction * std::min(size.width(), size.height()));
                path.translate(box.center() - QPointF(size.width() / 2, size.height() / 2));
                p.fillPath(path, white(0.75));
            },
            shapeGrid_->parentWidget());
        tile->setToolTip(QString::fromLatin1(shape.displayName().data(), int(shape.displayName().size())));
        tile->setSelected(std::string(shape.displayName()) == selected);
        connect(tile, &QAbstractButton::clicked, this, [this, shape] { selectShape(shape); });
        shapeGrid_->addWidget(tile, index / 8, index % 8);
        ++index;
    }
    auto mask = layout_.cameraMask;
    auto* upload = new Swatch(
        QSize(38, 38), 8,
        [mask](QPainter& p, const QRectF& box) {
            p.fillRect(box, white(0.06));
            QImage picture;
            if (mask.kind == MaskShape::Kind::image && mask.imageData)
                picture.loadFromData(mask.imageData->data(), int(mask.imageData->size()));
            if (!picture.isNull()) {
                QPainterPath circle;
                circle.addEllipse(QRectF(box.center() - QPointF(13, 13), QSizeF(26, 26)));
                p.setClipPath(circle);
                p.drawImage(circle.boundingRect(), picture);
            } else {
                const QPixmap symbol = uiSymbolPixmap(QStringLiteral("photo.badge.plus"), 14, white(0.75));
                p.drawPixmap(box.center() - QPointF(symbol.width(), symbol.height()) / 2, symbol);
            }
        },
        shapeGrid_->parentWidget());
    upload->setObjectName(QStringLiteral("uploadShapeTile"));
    upload->setToolTip(QStringLiteral("Upload a mask image"));
    upload->setSelected(layout_.cameraMask.kind == MaskShape::Kind::image);
    connect(upload, &QAbstractButton::clicked, this, &InstantSetupView::uploadMaskImage);
    shapeGrid_->addWidget(upload, index / 8, index % 8);
}

void InstantSetupView::refreshControls() {
    typePicker_->setCurrentIndex(static_cast<int>(layout_.background.type));
    padding_->setValue(layout_.background.contentPadding);
    cameraSection_->setVisible(hasCamera());
    corner_->setVisible(maskHasCornerRadius(layout_.cameraMask));
    corner_->setValue(layout_.cameraCornerFraction);
    cameraSize_->setValue(layout_.cameraSize);
    canvas_->refresh();
}

void InstantSetupView::placeCanvas() {
    const double aspect = services_.recordingAspect ? services_.recordingAspect() : 16.0 / 9;
    const Size size = instantPreviewSize({double(width()), double(height())}, aspect);
    canvas_->setFixedSize(int(size.width), int(size.height));
}

void InstantSetupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeCanvas();
    refreshControls();
}

void InstantSetupView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCanvas();
}

void InstantSetupView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surfaceBase());
}

// --- preview canvas

InstantPreviewCanvas::InstantPreviewCanvas(InstantSetupView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("instantCanvas"));
    setFixedSize(464, 261);
}

void InstantPreviewCanvas::refresh() {
    stale_ = true;
    renderFrame();
}

void InstantPreviewCanvas::setCameraPicture(const PixelBufferRef& picture) {
    camera_ = picture;
    renderFrame();
}

void InstantPreviewCanvas::resizeEvent(QResizeEvent*) { refresh(); }

void InstantPreviewCanvas::makeStandIns(QSize pixels) {
    const double ratio = devicePixelRatioF();
    const auto standIn = [ratio](QSize size, const QColor& fill, const QString& symbol, double points,
                                 const QColor& tint) {
        QImage image(size.expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
        image.fill(fill);
        QPainter p(&image);
        const QPixmap glyph = uiSymbolPixmap(symbol, points * ratio, tint);
        p.drawPixmap(QPointF((image.width() - glyph.width()) / 2.0, (image.height() - glyph.height()) / 2.0), glyph);
        return image;
    };
    const Rect content = instantPreviewContent(view_.layout(), {double(pixels.width()), double(pixels.height())});
    const QSize screen(int(std::lround(content.width())), int(std::lround(content.height())));
    if (screenStandIn_.size() != screen.expandedTo({1, 1}))
        screenStandIn_ = standIn(screen, grey(0.18), QStringLiteral("rectangle.on.rectangle"), 34, white(0.25));
    const QSize bubble = (bubbleRect().size() * ratio).toSize();
    if (cameraStandIn_.size() != bubble.expandedTo({1, 1}))
        cameraStandIn_ = standIn(bubble, grey(0.3), QStringLiteral("person.crop.circle"), 30, white(0.5));
}

void InstantPreviewCanvas::renderFrame() {
    if (rendering_) {
        pending_ = true;
        return;
    }
    const QSize pixels = size() * devicePixelRatioF();
    makeStandIns(pixels);
    InstantPreviewRequest request;
    request.layout = view_.layout();
    request.cameraPadding = view_.storedCameraPadding();
    request.withCamera = view_.hasCamera();
    request.pixels = {double(pixels.width()), double(pixels.height())};
    request.screen = screenStandIn_;
    request.camera = camera_;
    request.cameraStandIn = cameraStandIn_;
    rendering_ = true;
    pending_ = false;
    const bool current = stale_;
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, current] {
        watcher->deleteLater();
        rendering_ = false;
        const QImage frame = watcher->result();
        if (!frame.isNull()) {
            frame_ = frame;
            frame_.setDevicePixelRatio(devicePixelRatioF());
            if (current && !pending_) stale_ = false;
        }
        update();
        if (pending_) renderFrame();
    });
    // The background's picture, its blur and the shadows take their time: drawn on a worker.
    watcher->setFuture(view_.previewWorkers().run([request = std::move(request), pictures = pictures_](
                                                      const PreviewWorkers::Stopping& stopping) -> QImage {
        if (stopping()) return {};
        // A picture that is missing (a bundled wallpaper not installed) or does not decode is drawn
        // as the movie will draw it, by the same renderer: its fallback, not a dark box of our own.
        try {
            return renderInstantPreview(request, *pictures);
        } catch (const std::exception& e) {
            log("[InstantSetup] preview failed: ", e.what());
            return {};
        }
    }));
}

QRectF InstantPreviewCanvas::bubbleRect() const {
    const InstantLayout& l = view_.layout();
    const double h = height() * l.cameraSize;
    const double w = cameraShapeFactor(l.cameraMask) * h;
    const QPointF center(width() * l.cameraPos.x, height() * l.cameraPos.y);
    return {center.x() - w / 2, center.y() - h / 2, w, h};
}

QRectF InstantPreviewCanvas::handleRect() const {
    const QRectF bubble = bubbleRect();
    return {bubble.right() - 8 + 6, bubble.bottom() - 8 + 6, 16, 16};
}

void InstantPreviewCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF all(rect());
    QPainterPath clip;
    clip.addRoundedRect(all, 10, 10);
    p.setClipPath(clip);
    if (!frame_.isNull())
        p.drawImage(all, frame_);
    else
        p.fillRect(all, grey(0.15));
    if (!view_.hasCamera()) return;
    // The resize handle.
    p.setClipping(false);
    const QRectF handle = handleRect();
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.25f), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(handle);
    const QPixmap arrows = uiSymbolPixmap(QStringLiteral("arrow.up.left.and.arrow.down.right"), 8,
                                          QColor::fromRgbF(0, 0, 0, 0.7f), devicePixelRatioF());
    p.drawPixmap(handle.center() - QPointF(arrows.deviceIndependentSize().width(), arrows.deviceIndependentSize().height()) / 2,
                 arrows);
}

void InstantPreviewCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !view_.hasCamera()) return;
    pressAt_ = event->position();
    if (handleRect().contains(pressAt_))
        gesture_ = Gesture::resizing;
    else if (bubbleRect().contains(pressAt_))
        gesture_ = Gesture::pending;
}

void InstantPreviewCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (gesture_ == Gesture::pending && QLineF(at, pressAt_).length() >= 2) gesture_ = Gesture::moving;
    const Size canvas{double(width()), double(height())};
    if (gesture_ == Gesture::moving) {
        view_.moveBubble(draggedBubbleCenter({at.x(), at.y()}, canvas), false);
    } else if (gesture_ == Gesture::resizing) {
        const QPointF center = bubbleRect().center();
        view_.resizeBubble(resizedBubbleSize({at.x(), at.y()}, {center.x(), center.y()},
                                             cameraShapeFactor(view_.layout().cameraMask), canvas.height),
                           false);
    }
}

void InstantPreviewCanvas::mouseReleaseEvent(QMouseEvent*) {
    if (gesture_ == Gesture::moving) view_.moveBubble(view_.layout().cameraPos, true);
    if (gesture_ == Gesture::resizing) view_.resizeBubble(view_.layout().cameraSize, true);
    gesture_ = Gesture::none;
}

}  // namespace zelvo
