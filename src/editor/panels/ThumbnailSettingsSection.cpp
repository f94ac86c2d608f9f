#include "editor/panels/ThumbnailSettingsSection.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/MediaChooser.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/OpeningSlideMedia.h"
#include "editor/panels/OpeningTextControls.h"
#include "editor/panels/PanelRows.h"
#include "model/TextPreset.h"
#include "platform/ui/UiSymbols.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>

namespace zelvo {
namespace {

using Slide = ThumbnailSettings;
using Mode = Slide::ThumbnailMode;
using Source = Slide::FrameCaptureSource;

constexpr int kPreviewHeight = 80;
const std::vector<Mode> kModes{Mode::currentFrame, Mode::uploadedImage, Mode::textOverlay, Mode::video};

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

using controls::setTextColor;

// A picture fitted into the width at most 80 px high, at the leading edge, in a rounded clip.
class SlidePicture final : public QWidget {
public:
    explicit SlidePicture(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        hide();
    }
    void setPicture(QImage picture) {
        picture_ = std::move(picture);
        setVisible(!picture_.isNull());
        updateGeometry();
        update();
    }
    const QImage& picture() const { return picture_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return fitted(width).height(); }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (picture_.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(QPointF(0, 0), QSizeF(fitted(width())));
        QPainterPath shape;
        shape.addRoundedRect(box, 4, 4);
        painter.setClipPath(shape);
        painter.drawImage(box, picture_);
    }

private:
    QSize fitted(int width) const {
        if (picture_.isNull() || picture_.width() <= 0) return {width, 0};
        QSizeF size(picture_.size());
        size.scale(QSizeF(width, kPreviewHeight), Qt::KeepAspectRatio);
        return size.toSize();
    }

    QImage picture_;
};

QPushButton* smallButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(controls::captionFont());
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 5px; "
                       "padding: 3px 10px; } QPushButton:hover { background: %4; } "
                       "QPushButton:disabled { color: %5; }")
            .arg(Theme::textPrimary().name(), Theme::surfaceElevated().name(),
                 Theme::surfaceTertiary().lighter(130).name(), Theme::surfaceElevated().lighter(125).name(),
                 Theme::textTertiary().name()));
    return button;
}

QLabel* greenCheck(QWidget* parent) {
    auto* check = new QLabel(parent);
    check->setPixmap(uiSymbolPixmap(QStringLiteral("checkmark.circle.fill"), 10, QColor(52, 199, 89),
                                    parent->devicePixelRatioF()));
    return check;
}

QWidget* group(QWidget* parent, QVBoxLayout*& layout) {
    auto* box = new QWidget(parent);
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return box;
}

// A caption, then a stepped slider with its readout.
QWidget* sliderRow(const QString& caption, controls::ValueSlider* slider, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(controls::captionLabel(caption, row), 0, Qt::AlignVCenter);
    slider->setParent(row);
    slider->setAccessibleName(caption);
    layout->addWidget(slider, 1, Qt::AlignVCenter);
    return row;
}

QString seconds(double value) { return QString::asprintf("%.1fs", value); }

}  // namespace

void ThumbnailSettingsSection::applyTextPreset(EditorState& editor, const TextPreset& preset) {
    applyOpeningTextPreset(editor, preset);
}

ThumbnailSettingsSection::ThumbnailSettingsSection(EditorState& editor, PanelServices services, QWidget* parent)
    : QWidget(parent), editor_(editor), services_(services), bindings_(new PanelBindings(editor, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    OpeningSlideMedia& media = OpeningSlideMedia::of(editor);

    // "Mode": the picker writes the mode, then the change is reported.
    QStringList modeTitles;
    for (Mode mode : kModes) modeTitles << qs(rawValue(mode));
    mode_ = new controls::SegmentedPicker(modeTitles, this);
    bindings_->bindChoice(mode_, bind::field(editor, &Slide::mode), kModes);
    connect(mode_, &controls::SegmentedPicker::currentIndexChanged, this, [this](int index) {
        if (index < 0 || index >= int(kModes.size())) return;
        trackUsage(editor_, AnalyticsEvent::thumbnailModeChanged,
                   {{"mode", std::string(rawValue(kModes[std::size_t(index)]))}});
    });
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(8);
    modeRow->addWidget(controls::captionLabel(QStringLiteral("Mode"), this));
    modeRow->addWidget(mode_, 1);
    column->addLayout(modeRow);

    stillDuration_ = new controls::ValueSlider(controls::SliderOptions::stepped(0.5, 10, 0.5, QString()).readWith(seconds, 30));
    bindings_->bind(stillDuration_, bind::field(editor, &Slide::stillDuration));
    durationRow_ = sliderRow(QStringLiteral("Duration"), stillDuration_, this);
    column->addWidget(durationRow_);

    // "Frame": the source, the time taken and "Capture Playhead", then the frame.
    QVBoxLayout* frame = nullptr;
    frameGroup_ = group(this, frame);
    source_ = new controls::SegmentedPicker({QStringLiteral("Screen"), QStringLiteral("Camera")}, frameGroup_);
    bindings_->bindChoice(source_, bind::field(editor, &Slide::frameCaptureSource), {Source::screen, Source::camera});
    auto* sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(8);
    sourceRow->addWidget(controls::captionLabel(QStringLiteral("Source"), frameGroup_));
    sourceRow->addWidget(source_, 1);
    frame->addLayout(sourceRow);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    timeRow->addWidget(controls::captionLabel(QStringLiteral("Frame at:"), frameGroup_), 0, Qt::AlignVCenter);
    frameTime_ = controls::captionLabel(QString(), frameGroup_);
    frameTime_->setFont(controls::monospacedFont(10));
    timeRow->addWidget(frameTime_, 0, Qt::AlignVCenter);
    timeRow->addStretch(1);
    capture_ = smallButton(QStringLiteral("Capture Playhead"), frameGroup_);
    timeRow->addWidget(capture_, 0, Qt::AlignVCenter);
    frame->addLayout(timeRow);
    frame_.view = new SlidePicture(frameGroup_);
    frame->addWidget(frame_.view);
    connect(capture_, &QPushButton::clicked, this, [this] {
        problem_->hide();
        OpeningSlideMedia::of(editor_).captureFrameAtPlayhead();
    });
    connect(&media, &OpeningSlideMedia::frameCaptured, this, [this](const QImage& preview) {
        static_cast<SlidePicture*>(frame_.view)->setPicture(preview);
        frame_.shownFor = editor_.thumbnailSettings().frameImageData;
        ++frame_.request;  // a decode of older bytes still under way is not shown
    });
    connect(&media, &OpeningSlideMedia::busyChanged, this,
            [this] { capture_->setEnabled(!OpeningSlideMedia::of(editor_).isCapturing()); });
    column->addWidget(frameGroup_);

    // "Image": the picture, then whether text goes over it.
    QVBoxLayout* image = nullptr;
    imageGroup_ = group(this, image);
    auto* imageRow = new QHBoxLayout;
    imageRow->setSpacing(6);
    chooseImage_ = smallButton(QStringLiteral("Choose Image…"), imageGroup_);
    imageRow->addWidget(chooseImage_, 0, Qt::AlignVCenter);
    imageCheck_ = greenCheck(imageGroup_);
    imageRow->addWidget(imageCheck_, 0, Qt::AlignVCenter);
    imageLoaded_ = controls::captionLabel(QStringLiteral("Image loaded"), imageGroup_);
    imageRow->addWidget(imageLoaded_, 0, Qt::AlignVCenter);
    imageRow->addStretch(1);
    image->addLayout(imageRow);
    image_.view = new SlidePicture(imageGroup_);
    image->addWidget(image_.view);
    auto* overlayRow = new QHBoxLayout;
    overlayRow->setSpacing(8);
    imageText_ = new controls::ToggleSwitch(imageGroup_);
    imageText_->setAccessibleName(QStringLiteral("Add text overlay"));
    overlayRow->addWidget(imageText_, 0, Qt::AlignVCenter);
    QLabel* overlayLabel = controls::captionLabel(QStringLiteral("Add text overlay"), imageGroup_);
    setTextColor(overlayLabel, Theme::textPrimary());
    overlayRow->addWidget(overlayLabel, 0, Qt::AlignVCenter);
    overlayRow->addStretch(1);
    image->addLayout(overlayRow);
    bindings_->bind(imageText_, bind::field(editor, &Slide::imageTextEnabled));
    connect(chooseImage_, &QPushButton::clicked, this, [this] {
        if (services_.media == nullptr) return;
        services_.media->choose(kit::MediaKind::image, this, [this](std::optional<std::filesystem::path> file) {
            if (!file) return;
            problem_->hide();
            OpeningSlideMedia::of(editor_).chooseImage(*file);
        });
    });
    column->addWidget(imageGroup_);

    // The text, shared by "Text" and a picture with text.
    textControls_ = new OpeningTextControls(editor, *bindings_, this);
    column->addWidget(textControls_);
    positionControls_ = new OpeningTextPositionControls(editor, *bindings_, this);
    column->addWidget(positionControls_);

    QVBoxLayout* text = nullptr;
    textGroup_ = group(this, text);
    blur_ = new controls::ValueSlider(controls::SliderOptions::stepped(0, 2, 0.01, QString()).readWith(
        [](double v) { return v <= 0 ? QStringLiteral("Off") : QString::asprintf("%.2f", v); }, 28));
    bindings_->bind(blur_, bind::field(editor, &Slide::backgroundBlur));
    text->addWidget(sliderRow(QStringLiteral("Background blur"), blur_, textGroup_));
    fade_ = new controls::ValueSlider(controls::SliderOptions::stepped(0.5, 5, 0.5, QString()).readWith(seconds, 30));
    bindings_->bind(fade_, bind::field(editor, &Slide::fadeDuration));
    text->addWidget(sliderRow(QStringLiteral("Fade out"), fade_, textGroup_));
    column->addWidget(textGroup_);

    // "Video": the movie, referenced where it lies, and its length.
    QVBoxLayout* video = nullptr;
    videoGroup_ = group(this, video);
    auto* videoRow = new QHBoxLayout;
    videoRow->setSpacing(6);
    chooseVideo_ = smallButton(QStringLiteral("Choose Video…"), videoGroup_);
    videoRow->addWidget(chooseVideo_, 0, Qt::AlignVCenter);
    videoCheck_ = greenCheck(videoGroup_);
    videoRow->addWidget(videoCheck_, 0, Qt::AlignVCenter);
    videoName_ = controls::captionLabel(QString(), videoGroup_);
    videoName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    videoRow->addWidget(videoName_, 1, Qt::AlignVCenter);
    video->addLayout(videoRow);
    videoDuration_ = controls::captionLabel(QString(), videoGroup_);
    video->addWidget(videoDuration_);
    connect(chooseVideo_, &QPushButton::clicked, this, [this] {
        if (services_.media == nullptr) return;
        services_.media->choose(kit::MediaKind::movie, this, [this](std::optional<std::filesystem::path> file) {
            if (!file) return;
            problem_->hide();
            OpeningSlideMedia::of(editor_).chooseMovie(*file);
        });
    });
    column->addWidget(videoGroup_);

    problem_ = new QLabel(this);
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    problem_->setFont(controls::caption2Font());
    setTextColor(problem_, Theme::textSecondary());
    problem_->hide();
    column->addWidget(problem_);
    connect(&media, &OpeningSlideMedia::failed, this, &ThumbnailSettingsSection::showProblem);
    capture_->setEnabled(!media.isCapturing());

    bindings_->watch(&EditorState::thumbnailSettingsChanged);
    bindings_->onRefresh([this] { refresh(); });
    bindings_->refresh();
}

QString ThumbnailSettingsSection::problem() const { return problem_->isHidden() ? QString() : problem_->text(); }

QImage ThumbnailSettingsSection::framePreview() const {
    return frame_.view->isHidden() ? QImage() : static_cast<SlidePicture*>(frame_.view)->picture();
}
QImage ThumbnailSettingsSection::imagePreview() const {
    return image_.view->isHidden() ? QImage() : static_cast<SlidePicture*>(image_.view)->picture();
}

void ThumbnailSettingsSection::showProblem(const QString& message) {
    problem_->setText(message);
    problem_->show();
}

void ThumbnailSettingsSection::refresh() {
    const Slide& slide = editor_.thumbnailSettings();
    const Mode mode = slide.mode;
    // The length of a text slide is its fade, so "Duration" shows only for a picture.
    durationRow_->setVisible(mode == Mode::uploadedImage);
    frameGroup_->setVisible(mode == Mode::currentFrame);
    imageGroup_->setVisible(mode == Mode::uploadedImage);
    const bool withText = mode == Mode::textOverlay || (mode == Mode::uploadedImage && slide.imageTextEnabled);
    textControls_->setVisible(withText);
    positionControls_->setVisible(withText);
    textGroup_->setVisible(mode == Mode::textOverlay);
    videoGroup_->setVisible(mode == Mode::video);

    frameTime_->setText(seconds(slide.frameTime));
    if (mode == Mode::currentFrame) follow(frame_, slide.frameImageData);

    imageCheck_->setVisible(slide.imageData.has_value());
    imageLoaded_->setVisible(slide.imageData.has_value());
    if (mode == Mode::uploadedImage) follow(image_, slide.imageData);

    videoCheck_->setVisible(slide.videoURL.has_value());
    videoName_->setVisible(slide.videoURL.has_value());
    if (slide.videoURL) {
        const QString name = QString::fromStdString(slide.videoURL->filename().string());
        videoName_->setText(videoName_->fontMetrics().elidedText(name, Qt::ElideMiddle, std::max(videoName_->width(), 120)));
        videoName_->setToolTip(name);
    }
    videoDuration_->setVisible(slide.videoDuration > 0);
    videoDuration_->setText(QStringLiteral("Duration: ") + seconds(slide.videoDuration));
}

void ThumbnailSettingsSection::follow(Preview& preview, const std::optional<Data>& bytes) {
    if (bytes == preview.shownFor) return;
    preview.shownFor = bytes;
    const std::uint64_t request = ++preview.request;
    if (!bytes) {
        static_cast<SlidePicture*>(preview.view)->setPicture({});
        return;
    }
    QtConcurrent::run([bytes = *bytes] { return slidePreview(bytes); })
        .then(this, [&preview, request](QImage picture) {
            if (request != preview.request) return;
            static_cast<SlidePicture*>(preview.view)->setPicture(std::move(picture));
        });
}

}  // namespace zelvo
