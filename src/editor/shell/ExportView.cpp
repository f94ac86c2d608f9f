#include "editor/shell/ExportView.h"

#include "accounts/AnalyticsService.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/shell/BackgroundExport.h"
#include "export/ExportService.h"
#include "export/GIFConverter.h"
#include "export/SizeEstimate.h"
#include "state/EditorExport.h"
#include "model/Coding.h"
#include "model/VideoContentKind.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/UiSymbols.h"
#include "platform/media/Asset.h"
#include "state/AppState.h"
#include "ui/Theme.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QShowEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace zelvo {
namespace {

using controls::ChipButton;
using controls::PanelSectionHeader;

QString white(double alpha) { return QStringLiteral("rgba(255,255,255,%1)").arg(alpha); }

QLabel* note(const QString& text, QFont font, const QString& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return label;
}

QFrame* rowDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.15); border: none;"));
    return line;
}

QVBoxLayout* section(QVBoxLayout* into, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    into->addWidget(box);
    return column;
}

QHBoxLayout* chipRow(QVBoxLayout* into) {
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    into->addLayout(row);
    return row;
}

// The longest length among the visible layers' files; 0 when none can be read.
double longestSourceLength(const std::vector<std::filesystem::path>& files) {
    double longest = 0;
    for (const std::filesystem::path& file : files) {
        try {
            const double seconds = Asset::open(file)->duration().seconds();
            if (seconds > longest) longest = seconds;
        } catch (const std::exception&) {
            // A file that cannot be opened adds nothing.
        }
    }
    return longest;
}

}  // namespace

// Covers the dialog while its own export runs.
class ProgressOverlay final : public QWidget {
public:
    explicit ProgressOverlay(QWidget* parent) : QWidget(parent) {
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setFlat(true);
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setFont(controls::captionFont());
        cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
                                  .arg(white(0.4)));
        cancel_ = cancel;
    }
    void setProgress(double progress) {
        progress_ = progress;
        update();
    }
    QPushButton* cancel() const { return cancel_; }

protected:
    void resizeEvent(QResizeEvent*) override {
        cancel_->adjustSize();
        cancel_->move((width() - cancel_->width()) / 2, height() / 2 + 22);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0, 0, 0, int(0.65 * 255)));
        const QRectF bar((width() - 280) / 2.0, height() / 2.0 - 22, 280, 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 26));
        painter.drawRoundedRect(bar, 3, 3);
        painter.setBrush(Theme::brandPrimary());
        painter.drawRoundedRect(QRectF(bar.x(), bar.y(), bar.width() * std::clamp(progress_, 0.0, 1.0), 6), 3, 3);
        QColor text = Qt::white;
        text.setAlphaF(0.65);
        painter.setPen(text);
        painter.setFont(controls::captionFont());
        const QRectF row(bar.x(), bar.bottom() + 8, 280, 16);
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Exporting\u2026"));
        painter.setFont(controls::monospacedFont(10));
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(percentText(progress_)));
    }

private:
    double progress_ = 0;
    QPushButton* cancel_;
};

ExportView::ExportView(AppState& app, BackgroundExport& exports, QWidget* parent)
    : QDialog(parent), app_(app), exports_(exports), service_(exports.makeService()) {
    setWindowTitle(QStringLiteral("Export"));
    setObjectName(QStringLiteral("exportView"));
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    QWidget* content = buildContent();
    content->setFixedWidth(kWidth);
    column->addWidget(content);
    overlayView_ = new ProgressOverlay(this);
    overlay_ = overlayView_;
    overlay_->hide();
    connect(overlayView_->cancel(), &QPushButton::clicked, this, [this] { service_->cancelExport(); });
    connect(service_.get(), &ExportService::isExportingChanged, this, [this] { refresh(); });
    trials_ = std::make_unique<SizeEstimateTrials>(service_->temporaryFolder());
    connect(trials_.get(), &SizeEstimateTrials::estimated, this, [this](std::uint64_t key, std::int64_t bytes) {
        if (key != trialKey_) return;
        trialBytes_ = bytes;
        refresh();
    });
    connect(service_.get(), &ExportService::progressChanged, this,
            [this](double progress) { overlayView_->setProgress(progress); });
    syncFromSettings();
}

ExportView::~ExportView() = default;

QWidget* ExportView::buildContent() {
    auto* content = new QWidget(this);
    content->setStyleSheet(QStringLiteral("QWidget#exportContent { background: %1; }").arg(Theme::surfacePrimary().name()));
    content->setObjectName(QStringLiteral("exportContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Format and frame rate side by side.
    auto* top = new QWidget(content);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(20, 20, 20, 18);
    topRow->setSpacing(40);
    topRow->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* format = new QVBoxLayout();
    format->setSpacing(10);
    format->addWidget(PanelSectionHeader::withSymbol(QStringLiteral("menubar.rectangle"), QStringLiteral("Format"), top));
    auto* formatRow = new QHBoxLayout();
    formatRow->setSpacing(6);
    for (auto [value, title] : {std::pair{VideoFormat::mp4, "MP4"}, std::pair{VideoFormat::gif, "GIF"}}) {
        auto* chip = new ChipButton(QString::fromLatin1(title), top);
        formatRow->addWidget(chip);
        formatChips_.emplace_back(value, chip);
        connect(chip, &ChipButton::clicked, this, [this, value = value] {
            if (value == VideoFormat::gif && !isGifAllowed(duration())) return;
            choices_.format = value;
            refresh();
        });
    }
    formatRow->addStretch(1);
    format->addLayout(formatRow);
    gifNote_ = note(QStringLiteral("GIF exports at 15fps, max 640px wide"), controls::systemFont(10),
                    Theme::textTertiary().name(), top);
    format->addWidget(gifNote_);
    topRow->addLayout(format);

    auto* rate = new QVBoxLayout();
    rate->setSpacing(10);
    rate->addWidget(PanelSectionHeader::withSymbol(QStringLiteral("timer"), QStringLiteral("Frame rate"), top));
    frameRate_ = new QToolButton(top);
    frameRate_->setPopupMode(QToolButton::InstantPopup);
    frameRate_->setCursor(Qt::PointingHandCursor);
    frameRate_->setFont(controls::systemFont(11, QFont::Medium));
    frameRate_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    frameRate_->setLayoutDirection(Qt::RightToLeft);  // the chevron after the text
    frameRate_->setIcon(QIcon(uiSymbolPixmap(QStringLiteral("chevron.down"), 9, QColor(255, 255, 255, 140),
                                           devicePixelRatioF())));
    frameRate_->setStyleSheet(QStringLiteral("QToolButton { color: white; background: %1; border: 1px solid %1; "
                                             "border-radius: 8px; padding: 6px 12px; }"
                                             "QToolButton::menu-indicator { image: none; width: 0; }")
                                  .arg(white(0.1)));
    auto* menu = new QMenu(frameRate_);
    for (double fps : kExportFrameRates) {
        menu->addAction(QString::fromStdString(frameRateTitle(fps)), this, [this, fps] {
            choices_.frameRate = fps;
            refresh();
        });
    }
    frameRate_->setMenu(menu);
    rate->addWidget(frameRate_, 0, Qt::AlignLeft);
    rate->addStretch(1);
    topRow->addLayout(rate);
    topRow->addStretch(1);
    column->addWidget(top);
    column->addWidget(rowDivider(content));

    // Resolution.
    QVBoxLayout* resolution = section(column, content);
    resolution->addWidget(PanelSectionHeader::withSymbol(QStringLiteral("rectangle.dashed"), QStringLiteral("Resolution"), content));
    QHBoxLayout* heights = chipRow(resolution);
    for (auto [height, title] : {std::pair{720, "720p"}, std::pair{1080, "1080p"}, std::pair{2160, "4K"}}) {
        auto* chip = new ChipButton(QString::fromLatin1(title), content);
        heights->addWidget(chip);
        heightChips_.emplace_back(height, chip);
        connect(chip, &ChipButton::clicked, this, [this, height = height] {
            choices_.heightTag = choices_.heightTag == height ? std::nullopt : std::optional<int>(height);
            refresh();
        });
    }
    heights->addStretch(1);
    for (auto& [height, chip] : heightChips_) movieOnly_.push_back(chip);
    QHBoxLayout* scales = chipRow(resolution);
    auto* scaleLabel = note(QStringLiteral("Scale"), controls::systemFont(10, QFont::Medium), white(0.45), content);
    scaleLabel->setWordWrap(false);
    scaleLabel->setFixedWidth(42);
    scales->addWidget(scaleLabel);
    for (auto [value, title] :
         {std::pair{1.0, "1\u00d7"}, std::pair{0.75, "0.75\u00d7"}, std::pair{0.5, "0.5\u00d7"}}) {
        auto* chip = new ChipButton(QString::fromUtf8(title), content);
        scales->addWidget(chip);
        scaleChips_.emplace_back(value, chip);
        connect(chip, &ChipButton::clicked, this, [this, value = value] {
            choices_.scale = value == 1 ? std::nullopt : std::optional<double>(value);
            trackEvent(int(AnalyticsEvent::exportSizeQuickAction), {{"scale", value}});
            refresh();
        });
    }
    scales->addStretch(1);
    movieOnly_.push_back(scaleLabel);
    for (auto& [value, chip] : scaleChips_) movieOnly_.push_back(chip);
    preview_ = new ChipButton(QString(), content);
    preview_->setFocusPolicy(Qt::NoFocus);
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview_->setCursor(Qt::ArrowCursor);
    resolution->addWidget(preview_, 0, Qt::AlignLeft);
    longNote_ = note(QStringLiteral("Long video \u2014 scaling down (0.75\u00d7 / 0.5\u00d7) makes a much smaller file."),
                     controls::captionFont(), white(0.5), content);
    resolution->addWidget(longNote_);
    column->addWidget(rowDivider(content));

    // Compression.
    QVBoxLayout* compression = section(column, content);
    compression->addWidget(PanelSectionHeader::withSymbol(QStringLiteral("sparkle"), QStringLiteral("Compression"), content));
    QHBoxLayout* qualities = chipRow(compression);
    for (CompressionQuality quality : kCompressionQualities) {
        auto* chip = new ChipButton(QString::fromUtf8(compressionInfo(quality).title.data(),
                                                      qsizetype(compressionInfo(quality).title.size())),
                                    content);
        qualities->addWidget(chip);
        compressionChips_.emplace_back(quality, chip);
        connect(chip, &ChipButton::clicked, this, [this, quality] {
            choices_.compression = quality;
            refresh();
        });
    }
    qualities->addStretch(1);
    description_ = note(QString(), controls::captionFont(), white(0.35), content);
    compression->addWidget(description_);
    movieOnly_.push_back(compression->parentWidget());
    movieOnly_.push_back(rowDivider(content));
    column->addWidget(movieOnly_.back());

    // Video type: stored at once.
    QVBoxLayout* type = section(column, content);
    type->addWidget(PanelSectionHeader::withSymbol(QStringLiteral("tag"), QStringLiteral("Video type"), content));
    videoType_ = new QComboBox(content);
    videoType_->setMaximumWidth(240);
    videoType_->setMinimumWidth(160);
    videoType_->setStyleSheet(QStringLiteral("QComboBox { color: white; background: %1; border: 1px solid %1; "
                                             "border-radius: 8px; padding: 5px 10px; }"
                                             "QComboBox QAbstractItemView { color: white; background: %2; }")
                                  .arg(white(0.1), Theme::surfaceElevated().name()));
    for (const EnumCase<VideoContentKind>& entry : enumTable(VideoContentKind{}).cases) {
        const VideoContentKind kind = entry.value;
        const std::string_view raw = entry.raw;
        const std::string_view label = title(kind);
        videoType_->addItem(QIcon(uiSymbolPixmap(QString::fromUtf8(symbolName(kind).data(), qsizetype(symbolName(kind).size())),
                                               12, Qt::white, devicePixelRatioF())),
                            QString::fromUtf8(label.data(), qsizetype(label.size())),
                            QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    }
    UserDefaults& store = app_.editorPreferences().store();
    const std::string stored = store.stringValue(kVideoContentKindKey, "none");
    const VideoContentKind shown = enumFromRawValue<VideoContentKind>(stored).value_or(VideoContentKind::none);
    videoType_->setCurrentIndex(std::max(0, videoType_->findData(QString::fromStdString(std::string(rawValue(shown))))));
    connect(videoType_, &QComboBox::activated, this, [this](int index) {
        const std::string raw = videoType_->itemData(index).toString().toStdString();
        app_.editorPreferences().store().setString(kVideoContentKindKey, raw);
        trackEvent(int(AnalyticsEvent::contentKindChanged), {{"kind", raw}});
    });
    type->addWidget(videoType_, 0, Qt::AlignLeft);
    type->addWidget(note(QStringLiteral("Tags the file so other apps know what kind of video it is."),
                         controls::captionFont(), white(0.35), content));
    movieOnly_.push_back(type->parentWidget());
    movieOnly_.push_back(rowDivider(content));
    column->addWidget(movieOnly_.back());

    // Export to.
    QVBoxLayout* destination = section(column, content);
    destination->addWidget(note(QStringLiteral("Export to"), controls::systemFont(11, QFont::Medium), white(0.65), content));
    QHBoxLayout* destinations = chipRow(destination);
    for (ExportDestination value : kExportDestinations) {
        const std::string_view title = destinationTitle(value);
        auto* chip = new ChipButton(QString::fromUtf8(title.data(), qsizetype(title.size())), content);
        chip->setSymbol(value == ExportDestination::clipboard ? QStringLiteral("clipboard") : QStringLiteral("folder"));
        destinations->addWidget(chip);
        destinationChips_.emplace_back(value, chip);
        connect(chip, &ChipButton::clicked, this, [this, value] {
            choices_.destination = value;
            refresh();
        });
    }
    destinations->addStretch(1);
    column->addWidget(rowDivider(content));

    // Buttons.
    auto* buttons = new QWidget(content);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(20, 14, 20, 14);
    buttonRow->setSpacing(10);
    buttonRow->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), buttons);
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->setAutoDefault(false);
    cancel_->setFont(controls::systemFont(11, QFont::Medium));
    cancel_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %2; "
                                          "border-radius: 8px; padding: 8px 14px; }")
                               .arg(white(0.55), white(0.08)));
    connect(cancel_, &QPushButton::clicked, this, [this] { app_.setPhase(AppPhase::editing()); });
    buttonRow->addWidget(cancel_);
    primary_ = new QPushButton(buttons);
    primary_->setCursor(Qt::PointingHandCursor);
    primary_->setAutoDefault(false);
    primary_->setFont(controls::systemFont(11, QFont::DemiBold));
    primary_->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; border-radius: 9px; padding: 9px 18px; "
                                           "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                           "stop:0 rgb(133,56,245), stop:1 rgb(224,56,133)); }"
                                           "QPushButton:disabled { color: rgba(255,255,255,0.5); }"));
    connect(primary_, &QPushButton::clicked, this, &ExportView::exportToFile);
    buttonRow->addWidget(primary_);
    column->addWidget(buttons);

    footer_ = note(QString(), controls::captionFont(), white(0.3), content);
    footer_->setAlignment(Qt::AlignHCenter);
    footer_->setContentsMargins(0, 0, 0, 16);
    column->addWidget(footer_);
    return content;
}

void ExportView::trackEvent(int event, const AnalyticsProperties& properties) {
    if (AnalyticsService* analytics = app_.editorServices().analytics)
        analytics->track(static_cast<AnalyticsEvent>(event), properties);
}

double ExportView::duration() const { return dialogDuration(choices_, app_.editorState().timeline().duration()); }

bool ExportView::isGif() const { return exportFormat(choices_, app_.editorState().timeline().duration()) == VideoFormat::gif; }

VideoResolution ExportView::outputResolution() const {
    const VideoResolution movie =
        zelvo::outputResolution(app_.exportSettings().resolution, choices_.heightTag, choices_.scale);
    if (!isGif()) return movie;
    ExportSettings gif = app_.exportSettings();
    gif.resolution = movie;
    return gifIntermediateSettings(gif).resolution;
}

void ExportView::syncFromSettings() {
    choices_.format = app_.exportSettings().format;
    choices_.frameRate = app_.exportSettings().frameRate;
    choices_.compression = CompressionQuality::studio;
    trialSettings_.reset();
    trialBytes_.reset();
    const double length = app_.editorState().timeline().duration();
    if (length > 0) {
        choices_.effectiveDuration = length;
    } else {
        probeDuration();
    }
    refresh();
}

std::int64_t ExportView::estimatedBytes(double duration) {
    const VideoFormat format = exportFormat(choices_, app_.editorState().timeline().duration());
    const ExportSettings settings = exportSettingsFor(app_.exportSettings(), choices_, format, {});
    if (settings != trialSettings_ && !service_->isExporting()) {
        // A trial for other choices is of no use any more: the new one replaces it.
        trialSettings_ = settings;
        trialBytes_.reset();
        trials_->request(exportSnapshot(app_.editorState(), app_.editorPreferences().bundle()), settings, ++trialKey_);
    }
    if (trialBytes_ && settings == trialSettings_) return *trialBytes_;
    return estimatedOutputBytes(app_.exportSettings(), choices_, format, duration);
}

bool ExportView::isEstimating() const { return trials_->isRunning(); }

void ExportView::probeDuration() {
    std::vector<std::filesystem::path> files;
    for (const VideoLayer& layer : app_.editorState().layers())
        if (layer.isVisible && layer.source.fileURL) files.push_back(*layer.source.fileURL);
    if (files.empty()) return;
    // The length is written only into the project it was measured for.
    QPointer<EditorState> editor(&app_.editorState());
    QPointer<ExportView> self(this);
    auto* watcher = new QFutureWatcher<double>(&app_);
    connect(watcher, &QFutureWatcher<double>::finished, &app_, [this, watcher, editor, self] {
        watcher->deleteLater();
        const double longest = watcher->result();
        if (longest <= 0) return;
        if (self) {
            choices_.effectiveDuration = longest;
            refresh();
        }
        if (editor && editor == &app_.editorState() && editor->timeline().duration() <= 0) {
            editor->timeline().setDuration(longest);
            editor->timeline().setOutPoint(longest);
        }
    });
    watcher->setFuture(QtConcurrent::run([files] { return longestSourceLength(files); }));
}

void ExportView::refresh() {
    const double d = duration();
    const bool gifAllowed = isGifAllowed(d);
    for (auto& [value, chip] : formatChips_) {
        chip->setSelected(choices_.format == value);
        if (value == VideoFormat::gif) {
            chip->setDimmed(!gifAllowed);
            chip->setToolTip(gifAllowed ? QStringLiteral("Export as animated GIF")
                                        : QStringLiteral("GIF export is limited to videos under 30 seconds"));
        }
    }
    gifNote_->setVisible(choices_.format == VideoFormat::gif);
    const bool gif = isGif();
    // A GIF is written at 15 fps and 640 px at most, whatever the movie's choices say.
    for (QWidget* part : movieOnly_) part->setVisible(!gif);
    frameRate_->setEnabled(!gif);
    frameRate_->setText(QString::fromStdString(frameRateTitle(gif ? std::min(choices_.frameRate, 15.0) : choices_.frameRate)));
    // The tag whose size the canvas already has stands for it.
    const VideoResolution canvas = baseResolution(app_.exportSettings().resolution, std::nullopt);
    for (auto& [height, chip] : heightChips_)
        chip->setSelected(choices_.heightTag ? *choices_.heightTag == height
                                             : baseResolution(canvas, height) == canvas);
    for (auto& [value, chip] : scaleChips_) chip->setSelected(choices_.scale.value_or(1) == value);
    preview_->setText(QString::fromStdString(resolutionText(outputResolution())));
    preview_->setSelected(gif || (!choices_.heightTag && !choices_.scale));
    preview_->updateGeometry();
    longNote_->setVisible(shouldOfferSizeReduction(d));
    for (auto& [quality, chip] : compressionChips_) chip->setSelected(choices_.compression == quality);
    const std::string_view line = compressionInfo(choices_.compression).description;
    description_->setText(QString::fromUtf8(line.data(), qsizetype(line.size())));
    for (auto& [value, chip] : destinationChips_) chip->setSelected(choices_.destination == value);
    const bool clipboard = choices_.destination == ExportDestination::clipboard;
    primary_->setIcon(QIcon(uiSymbolPixmap(clipboard ? QStringLiteral("clipboard") : QStringLiteral("folder"), 12,
                                         Qt::white, devicePixelRatioF())));
    primary_->setText((clipboard ? QStringLiteral("Copy to clipboard") : QStringLiteral("Export to file\u2026")) +
                      QStringLiteral("   \u21b5"));
    primary_->setEnabled(!service_->isExporting());
    footer_->setText(QString::fromStdString(estimatedFooter(d, estimatedBytes(d))));
    overlay_->setVisible(service_->isExporting());
    if (overlay_->isVisible()) {
        overlay_->setGeometry(rect());
        overlay_->raise();
    }
}

void ExportView::exportToFile() {
    const VideoFormat format = exportFormat(choices_, app_.editorState().timeline().duration());
    const ExportEffects& effects = exports_.effects();
    ExportSaveRequest request;
    request.format = format;
    request.proposedName = defaultExportFileName(format, effects.now ? effects.now() : QDateTime::currentDateTime());
    const QPointer<ExportView> self(this);
    const std::optional<std::filesystem::path> location =
        effects.chooseLocation ? effects.chooseLocation(request, this) : std::nullopt;
    if (!self || !location) return;
    if (format != choices_.format) {
        choices_.format = format;
        refresh();
    }
    const VideoResolution output = outputResolution();
    trackEvent(int(AnalyticsEvent::exportStarted), exportStartedProperties(choices_, output));
    const ExportSettings settings = exportSettingsFor(app_.exportSettings(), choices_, format, *location);
    trials_->cancel();  // the export itself needs the cores now
    exports_.start(service_, settings, choices_.destination);
}

controls::ChipButton* ExportView::formatChip(VideoFormat format) const {
    for (auto& [value, chip] : formatChips_)
        if (value == format) return chip;
    return nullptr;
}

controls::ChipButton* ExportView::heightChip(int height) const {
    for (auto& [value, chip] : heightChips_)
        if (value == height) return chip;
    return nullptr;
}

controls::ChipButton* ExportView::scaleChip(double scale) const {
    for (auto& [value, chip] : scaleChips_)
        if (value == scale) return chip;
    return nullptr;
}

controls::ChipButton* ExportView::compressionChip(CompressionQuality quality) const {
    for (auto& [value, chip] : compressionChips_)
        if (value == quality) return chip;
    return nullptr;
}

controls::ChipButton* ExportView::destinationChip(ExportDestination destination) const {
    for (auto& [value, chip] : destinationChips_)
        if (value == destination) return chip;
    return nullptr;
}

QString ExportView::footer() const { return footer_->text(); }
QString ExportView::resolutionPreview() const { return preview_->text(); }
bool ExportView::showsGifNote() const { return !gifNote_->isHidden(); }
bool ExportView::showsLongVideoNote() const { return !longNote_->isHidden(); }
bool ExportView::showsProgressOverlay() const { return !overlay_->isHidden(); }

void ExportView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    // The constructor already loaded the settings for the first showing.
    if (synced_) syncFromSettings();
    synced_ = true;
}

void ExportView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    overlay_->setGeometry(rect());
}

void ExportView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surfacePrimary());
}

void ExportView::keyPressEvent(QKeyEvent* event) {
    // Return alone starts the export.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (primary_->isEnabled()) primary_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ExportView::reject() {
    // Escape and the window's close button do what Cancel does; the phase closes the dialog. A
    // dialog closed because the phase moved on changes nothing.
    if (isVisible() && app_.phase() == AppPhase::exporting()) app_.setPhase(AppPhase::editing());
}

}  // namespace zelvo
