#include "instant/InstantPreviewPanel.h"

#include "platform/media/PixelBuffer.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {

namespace {

constexpr double kCornerRadius = 10;
constexpr QSize kMinimumSize{200, 112};

}  // namespace

InstantPreviewView::InstantPreviewView(QWidget* parent) : QWidget(parent), grip_(new QSizeGrip(this)) {
    // The grip in the corner resizes the frameless panel.
    grip_->setFixedSize(14, 14);
}

void InstantPreviewView::resizeEvent(QResizeEvent*) { grip_->move(width() - grip_->width(), height() - grip_->height()); }

void InstantPreviewView::setFrame(std::shared_ptr<const PixelBuffer> frame) {
    frame_ = std::move(frame);
    update();
}

void InstantPreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);
    painter.fillRect(rect(), Qt::black);
    if (!frame_) return;
    // A view of the buffer, no copy: the frame stays alive while it is drawn.
    const QImage image(frame_->data(), frame_->width(), frame_->height(),
                       static_cast<qsizetype>(frame_->bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
    QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, image);
}

void InstantPreviewView::mousePressEvent(QMouseEvent* event) {
    // The panel moves by its background.
    if (event->button() == Qt::LeftButton)
        if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

InstantPreviewPanel::InstantPreviewPanel(std::function<QScreen*()> screen) : screen_(std::move(screen)) {
    timer_.setInterval(kIntervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

InstantPreviewPanel::~InstantPreviewPanel() { timer_.stop(); }

QRect InstantPreviewPanel::initialGeometry(const QRect& visibleArea) {
    return {visibleArea.x() + visibleArea.width() - kWidth - kEdgeDistance, visibleArea.y() + kEdgeDistance,
            kWidth, kHeight};
}

void InstantPreviewPanel::show(FrameProvider frameProvider) {
    if (!panel_) {
        panel_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                        Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        panel_->setObjectName(QStringLiteral("instantPreviewPanel"));
        panel_->setWindowTitle(QStringLiteral("Instant Preview"));
        panel_->setAttribute(Qt::WA_ShowWithoutActivating);
        panel_->setAttribute(Qt::WA_TranslucentBackground);
        panel_->setMinimumSize(kMinimumSize);
        auto* layout = new QVBoxLayout(panel_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new InstantPreviewView(panel_.get());
        layout->addWidget(view_);
        QScreen* screen = screen_ ? screen_() : QGuiApplication::primaryScreen();
        const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
        panel_->setGeometry(initialGeometry(visible));
    }
    provider_ = std::move(frameProvider);
    timer_.start();
    panel_->show();
    panel_->raise();
}

void InstantPreviewPanel::hide() {
    timer_.stop();
    if (panel_) panel_->hide();
}

void InstantPreviewPanel::tick() {
    if (!provider_ || !view_) return;
    if (auto frame = provider_()) view_->setFrame(std::move(frame));
}

}  // namespace zelvo
