#include "overlays/CameraBubble.h"

#include "capture/CameraService.h"
#include "overlays/OverlayScreens.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/PixelBuffer.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace zelvo::overlays {
namespace {

constexpr int kEdgeGrip = 8;  // points along the border that resize rather than move
const char* const kMirrorSymbol = "arrow.left.and.right.righttriangle.left.righttriangle.right.fill";
const char* const kCloseSymbol = "xmark.circle.fill";

}  // namespace

class CameraBubbleView final : public QWidget {
public:
    CameraBubbleView(CameraBubble& owner, CameraService& camera) : owner_(owner) {
        preparePanel(*this, PanelKind::floating);
        setMinimumSize(CameraBubble::kMinimumSize);
        setMouseTracking(true);
        hover_.setDuration(150);
        hover_.setEasingCurve(QEasingCurve::InOutQuad);
        QObject::connect(&hover_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        attach(camera);
    }

    void attach(CameraService& camera) {
        if (camera_ == &camera) return;
        if (camera_) QObject::disconnect(camera_, nullptr, this, nullptr);
        camera_ = &camera;
        frame_ = camera.previewImage();
        QObject::connect(&camera, &CameraService::previewImageChanged, this, [this] {
            if (!camera_) return;
            frame_ = camera_->previewImage();
            update();
        });
        // New content: the hover state starts over.
        setHovering(false, false);
        update();
    }

    CameraService* camera() const { return camera_; }
    QVariantAnimation& hoverAnimation() { return hover_; }
    double buttonsOpacity() const { return hover_.currentValue().isValid() ? hover_.currentValue().toDouble() : 0; }

    // The two buttons at the top-right, 6 points in, 4 apart: mirror, then close.
    QRectF mirrorButton() const { return QRectF(width() - 6 - 24 - 4 - 18, 6 + 3, 18, 18); }
    QRectF closeButton() const { return QRectF(width() - 6 - 24, 6, 24, 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), CameraBubble::kCornerRadius, CameraBubble::kCornerRadius);
        p.setClipPath(clip);
        p.fillRect(rect(), Theme::surfaceBase());
        if (frame_) {
            const QImage picture(frame_->data(), frame_->width(), frame_->height(), int(frame_->bytesPerRow()),
                                 QImage::Format_ARGB32_Premultiplied);
            // Aspect fill: the picture covers the bubble, the excess cropped about the centre.
            const double s = std::max(double(width()) / picture.width(), double(height()) / picture.height());
            const QSizeF drawn(picture.width() * s, picture.height() * s);
            p.save();
            if (owner_.isMirrored()) {
                p.translate(width(), 0);
                p.scale(-1, 1);
            }
            p.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), picture);
            p.restore();
        }
        const double o = buttonsOpacity();
        if (o > 0) {
            p.setClipping(false);
            p.setOpacity(o);
            const QColor tint = QColor::fromRgbF(1, 1, 1, 0.9f);
            p.drawPixmap(mirrorButton().topLeft(), uiSymbolPixmap(kMirrorSymbol, 14, tint, devicePixelRatioF()));
            p.drawPixmap(closeButton().topLeft(), uiSymbolPixmap(kCloseSymbol, 18, tint, devicePixelRatioF()));
        }
    }

    void enterEvent(QEnterEvent*) override { setHovering(true, true); }
    void leaveEvent(QEvent*) override { setHovering(false, true); }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const QPointF at = e->position();
        if (buttonsOpacity() > 0.5 && mirrorButton().contains(at)) {
            owner_.setMirrored(!owner_.isMirrored());
            return;
        }
        if (buttonsOpacity() > 0.5 && closeButton().contains(at)) {
            owner_.hide();  // deletes this view: nothing may follow
            return;
        }
        const Qt::Edges edges = edgesAt(at);
        // The window manager moves and resizes where it can; elsewhere the bubble does it itself.
        if (QWindow* w = windowHandle()) {
            if (edges ? w->startSystemResize(edges) : w->startSystemMove()) return;
        }
        grabEdges_ = edges;
        grabPoint_ = e->globalPosition();
        grabGeometry_ = geometry();
        dragging_ = true;
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (!dragging_) {
            const Qt::Edges edges = edgesAt(e->position());
            if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
                setCursor(Qt::SizeFDiagCursor);
            else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
                setCursor(Qt::SizeBDiagCursor);
            else if (edges & (Qt::LeftEdge | Qt::RightEdge))
                setCursor(Qt::SizeHorCursor);
            else if (edges)
                setCursor(Qt::SizeVerCursor);
            else
                unsetCursor();
            return;
        }
        const QPointF d = e->globalPosition() - grabPoint_;
        const int dx = int(std::lround(d.x())), dy = int(std::lround(d.y()));
        if (!grabEdges_) {
            move(grabGeometry_.topLeft() + QPoint(dx, dy));
            return;
        }
        QRect g = grabGeometry_;
        const QSize m = CameraBubble::kMinimumSize;
        if (grabEdges_ & Qt::LeftEdge) g.setLeft(std::min(g.left() + dx, g.right() + 1 - m.width()));
        if (grabEdges_ & Qt::RightEdge) g.setRight(std::max(g.right() + dx, g.left() - 1 + m.width()));
        if (grabEdges_ & Qt::TopEdge) g.setTop(std::min(g.top() + dy, g.bottom() + 1 - m.height()));
        if (grabEdges_ & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + dy, g.top() - 1 + m.height()));
        setGeometry(g);
    }

    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
    Qt::Edges edgesAt(QPointF at) const {
        Qt::Edges edges;
        if (at.x() < kEdgeGrip) edges |= Qt::LeftEdge;
        if (at.x() >= width() - kEdgeGrip) edges |= Qt::RightEdge;
        if (at.y() < kEdgeGrip) edges |= Qt::TopEdge;
        if (at.y() >= height() - kEdgeGrip) edges |= Qt::BottomEdge;
        return edges;
    }

    void setHovering(bool hovering, bool animated) {
        const double target = hovering ? 1 : 0;
        hover_.stop();
        if (!animated) {
            hover_.setStartValue(target);
            hover_.setEndValue(target);
            hover_.setCurrentTime(hover_.duration());
            return;
        }
        hover_.setStartValue(buttonsOpacity());
        hover_.setEndValue(target);
        hover_.start();
    }

    CameraBubble& owner_;
    QPointer<CameraService> camera_;
    PixelBufferRef frame_;
    QVariantAnimation hover_;
    bool dragging_ = false;
    Qt::Edges grabEdges_;
    QPointF grabPoint_;
    QRect grabGeometry_;
};

CameraBubble::CameraBubble(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {}
CameraBubble::~CameraBubble() = default;

void CameraBubble::show(CameraService& camera) {
    if (view_) {
        view_->attach(camera);
        view_->raise();
        return;
    }
    QPoint origin(40, 40);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect usable = screen->availableGeometry();
        origin = QPoint(usable.x() + usable.width() - kDefaultSize.width() - kCornerInset,
                        usable.y() + usable.height() - kDefaultSize.height() - kCornerInset);
    }
    view_ = std::make_unique<CameraBubbleView>(*this, camera);
    view_->setGeometry(QRect(origin, kDefaultSize));
    view_->show();
    view_->raise();
}

void CameraBubble::hide() {
    if (!view_) return;
    view_->hide();
    // The close button's press is still on the stack: the view goes once it has returned.
    view_.release()->deleteLater();
}

QWidget* CameraBubble::panel() const { return view_.get(); }
QVariantAnimation* CameraBubble::hoverAnimation() const { return view_ ? &view_->hoverAnimation() : nullptr; }
bool CameraBubble::isMirrored() const { return defaults_.boolValue(kMirroredKey, false); }

void CameraBubble::setMirrored(bool mirrored) {
    defaults_.setBool(kMirroredKey, mirrored);
    if (view_) view_->update();
}

}  // namespace zelvo::overlays
