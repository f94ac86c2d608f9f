#include "recording_ui/DeviceSelectionView.h"

#include "capture/DeviceService.h"
#include "editor/controls/ControlFonts.h"
#include "platform/core/Log.h"
#include "recording/DesktopRecordingCoordinator.h"
#include "recording_ui/BarStyle.h"
#include "recording_ui/ControlBarLogic.h"
#include "recording_ui/PreviewImages.h"
#include "ui/Theme.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

QLabel* symbol(const QString& name, double points, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(bar::symbolPixmap(name, points, color));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

DevicePreview::DevicePreview(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void DevicePreview::setFrame(PixelBufferRef frame) {
    const bool sized = frame_ && frame && frame_->width() == frame->width() && frame_->height() == frame->height();
    frame_ = std::move(frame);
    // Only the picture's own rectangle is painted again while its size stays.
    if (sized && !drawnRect_.isEmpty())
        update(drawnRect_);
    else
        update();
}

void DevicePreview::paintEvent(QPaintEvent*) {
    if (!frame_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage image = imageOf(frame_);
    const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF area(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    drawnRect_ = area.toAlignedRect();
    QPainterPath shape;
    shape.addRoundedRect(area, 10, 10);
    p.setClipPath(shape);
    p.drawImage(area, image);
}

DeviceCard::DeviceCard(VideoDevice device, bool selected, QWidget* parent)
    : QWidget(parent), device_(std::move(device)), selected_(selected) {
    setFixedSize(150, 90 + 8 + 16 + 8 + 14);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromStdString(device_.name));
}

void DeviceCard::mousePressEvent(QMouseEvent* event) {
    if (QRect(0, 0, 150, 90).contains(event->position().toPoint())) emit chosen();
}

void DeviceCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit chosen();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DeviceCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(1.5, 1.5, 147, 87);
    QColor fill = bar::accent();
    fill.setAlphaF(0.15f);
    p.setPen(Qt::NoPen);
    p.setBrush(selected_ ? fill : Theme::surfaceSecondary());
    p.drawRoundedRect(tile, 10, 10);
    bar::drawSymbol(p, tile, QString::fromLatin1(deviceSymbol(device_.name).data()), 34,
                    selected_ ? bar::accent() : Theme::textSecondary());
    if (selected_ || hasFocus()) {
        p.setPen(QPen(selected_ ? bar::blue() : bar::accent(), selected_ ? 3 : 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(tile, 10, 10);
    }
    const QFontMetrics nameMetrics(controls::systemFont(12, QFont::Medium));
    p.setFont(controls::systemFont(12, QFont::Medium));
    p.setPen(selected_ ? QColor(Qt::white) : Theme::textPrimary());
    p.drawText(QRectF(0, 98, 150, 16), Qt::AlignCenter,
               nameMetrics.elidedText(QString::fromStdString(device_.name), Qt::ElideRight, 150));
    // The V4L2 device's node stands where the other system names the maker.
    p.setFont(controls::captionFont());
    p.setPen(Theme::textTertiary());
    p.drawText(QRectF(0, 122, 150, 14), Qt::AlignCenter, QString::fromStdString(device_.path));
}

DeviceSelectionView::DeviceSelectionView(const RecordingUiServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    pages_ = new QStackedLayout(this);

    empty_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(24, 0, 24, 0);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch();
    emptyColumn->addWidget(symbol(QStringLiteral("iphone.and.arrow.forward"), 36, bar::white(0.25), empty_));
    emptyColumn->addWidget(bar::plainLabel(QStringLiteral("iPhone / iPad mirroring"), controls::systemFont(11, QFont::Medium),
                                      bar::white(0.5), empty_));
    // Linux has no cable capture of a phone's screen: a mirrored phone reaches us as a video device.
    emptyColumn->addWidget(bar::plainLabel(QStringLiteral("Connect a capture device, or mirror a phone\ninto a video "
                                                     "device to record it."),
                                      controls::captionFont(), bar::white(0.3), empty_));
    refreshButton_ = new QPushButton(QStringLiteral("Refresh"), empty_);
    refreshButton_->setFont(controls::captionFont());
    connect(refreshButton_, &QPushButton::clicked, this, &DeviceSelectionView::refreshDevices);
    emptyColumn->addSpacing(4);
    emptyColumn->addWidget(refreshButton_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    pages_->addWidget(empty_);

    devices_ = new QWidget(this);
    auto* column = new QVBoxLayout(devices_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* scroll = new QScrollArea(devices_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(150);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    strip_ = scroll;
    auto* stripContent = new QWidget(scroll);
    stripContent->setAutoFillBackground(false);
    stripRow_ = new QHBoxLayout(stripContent);
    stripRow_->setContentsMargins(20, 16, 20, 0);
    stripRow_->setSpacing(16);
    scroll->setWidget(stripContent);
    column->addWidget(scroll);
    auto* previewArea = new QWidget(devices_);
    auto* previewStack = new QStackedLayout(previewArea);
    previewStack->setStackingMode(QStackedLayout::StackAll);
    preview_ = new DevicePreview(previewArea);
    waiting_ = bar::plainLabel(QStringLiteral("Starting preview\u2026"), controls::captionFont(), Theme::textSecondary(),
                          previewArea);
    previewStack->addWidget(waiting_);
    previewStack->addWidget(preview_);
    auto* previewHolder = new QVBoxLayout();
    previewHolder->setContentsMargins(20, 20, 20, 20);
    previewHolder->addWidget(previewArea);
    column->addLayout(previewHolder, 1);
    pages_->addWidget(devices_);

    DeviceService& service = services_.coordinator->deviceService();
    connect(&service, &DeviceService::availableDevicesChanged, this, [this] {
        rebuild();
        const std::size_t count = services_.coordinator->deviceService().availableDevices().size();
        if (count != deviceCount_) {
            deviceCount_ = count;
            ensurePreview();
        }
    });
    connect(&service, &DeviceService::selectedDeviceChanged, this, &DeviceSelectionView::rebuild);
    connect(&service, &DeviceService::previewImageChanged, this, [this] {
        const PixelBufferRef& frame = services_.coordinator->deviceService().previewImage();
        if (waiting_->isHidden() != (frame != nullptr)) waiting_->setHidden(frame != nullptr);
        preview_->setFrame(frame);
    });
    preview_->setFrame(service.previewImage());
    waiting_->setVisible(service.previewImage() == nullptr);
    deviceCount_ = service.availableDevices().size();
    rebuild();
    refreshDevices();
}

bool DeviceSelectionView::showsEmptyState() const { return pages_->currentWidget() == empty_; }

void DeviceSelectionView::rebuild() {
    const DeviceService& service = services_.coordinator->deviceService();
    const std::vector<VideoDevice>& devices = service.availableDevices();
    pages_->setCurrentWidget(devices.empty() ? empty_ : devices_);
    for (DeviceCard* card : cards_) card->deleteLater();
    cards_.clear();
    while (stripRow_->count() > 0) delete stripRow_->takeAt(0);
    strip_->setVisible(devices.size() >= 2);
    if (devices.size() < 2) return;
    for (const VideoDevice& device : devices) {
        const bool selected = service.selectedDevice() && service.selectedDevice()->uniqueID == device.uniqueID;
        auto* card = new DeviceCard(device, selected, stripRow_->parentWidget());
        connect(card, &DeviceCard::chosen, this, [this, card] { select(card->device()); });
        cards_.push_back(card);
        stripRow_->addWidget(card);
    }
    stripRow_->addStretch();
}

void DeviceSelectionView::refreshDevices() {
    // Phones and capture cards are ordinary video devices here: nothing to admit before listing.
    services_.coordinator->deviceService().discoverDevices();
    ensurePreview();
}

void DeviceSelectionView::ensurePreview() {
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    const std::optional<VideoDevice> device = coordinator.deviceService().selectedDevice();
    if (!device) {
        previewingDeviceID_.reset();
        return;
    }
    coordinator.setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::Device{*device}});
    if (previewingDeviceID_ == device->uniqueID) return;
    startPreview(*device);
    previewingDeviceID_ = device->uniqueID;
}

void DeviceSelectionView::select(const VideoDevice& device) {
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    coordinator.deviceService().setSelectedDevice(device);
    coordinator.setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::Device{device}});
    startPreview(device);
    previewingDeviceID_ = device.uniqueID;
}

QCoro::Task<void> DeviceSelectionView::startPreview(VideoDevice device) {
    DeviceService& service = services_.coordinator->deviceService();
    try {
        co_await service.startPreview(device);
    } catch (const std::exception& error) {
        // The preview area keeps what it had; nothing is shown to the user.
        log("[UI] Device preview failed: ", error.what());
    }
}

void DeviceSelectionView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Theme::surfacePrimary());
}

}  // namespace zelvo
