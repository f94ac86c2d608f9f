#include "overlays/WindowPicker.h"

#include "overlays/LayerSurface.h"
#include "overlays/OverlayScreens.h"
#include "overlays/RegionGeometry.h"
#include "overlays/ScreenPanels.h"
#include "overlays/SoftShadow.h"
#include "platform/image/Fonts.h"
#include "ui/Theme.h"

#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtGui/QStaticText>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelvo::overlays {
namespace {

const QColor kHighlight = QColor::fromRgbF(0.44f, 0.25f, 0.95f);

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// The card over the hovered window: application, title, size and the button that starts at once.
class WindowCard final : public QWidget {
public:
    WindowCard(QWidget* parent, std::function<void()> onStart) : QWidget(parent), onStart_(std::move(onStart)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::ArrowCursor);
        setMouseTracking(true);
        hide();
    }

    void present(const WindowInfo& info, QPointF centre) {
        name_ = QString::fromStdString(info.appName);
        const QString title = QString::fromStdString(info.title);
        title_ = !title.isEmpty() && title != name_ ? title : QString();
        size_ = QString::fromStdString(windowSizeText(info.bounds));
        icon_ = info.scWindow.owningApplication
                    ? QIcon::fromTheme(QString::fromStdString(info.scWindow.owningApplication->applicationID))
                    : QIcon();
        layOut();
        move(int(std::lround(centre.x() - width() / 2.0)), int(std::lround(centre.y() - height() / 2.0)));
        show();
        raise();
        update();
    }

    QRectF buttonRect() const { return button_; }

protected:
    // The room kept for the shadow is not the card's: the pointer there is the panel's.
    void mouseMoveEvent(QMouseEvent* e) override { e->setAccepted(card_.contains(e->position())); }
    void mousePressEvent(QMouseEvent* e) override {
        if (!card_.contains(e->position())) {
            e->ignore();
            return;
        }
        if (e->button() == Qt::LeftButton && button_.contains(e->position()) && onStart_) onStart_();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(QPointF(0, 0), body_);
        double x = card_.x() + 20;
        if (!icon_.isNull()) {
            icon_.paint(&p, QRect(int(x), int(header_.y() + (header_.height() - 32) / 2), 32, 32));
            x += 32 + 10;
        }
        double y = header_.y();
        const auto line = [&](const QFont& font, const QColor& color, const QStaticText& text) {
            p.setFont(font);
            p.setPen(color);
            p.drawStaticText(QPointF(x, y), text);
            y += QFontMetricsF(font).height() + 2;
        };
        line(nameFont(), Qt::white, lines_[0]);
        if (!title_.isEmpty()) line(titleFont(), withAlpha(Qt::white, 0.7), lines_[1]);
        line(sizeFont(), withAlpha(Qt::white, 0.5), lines_[2]);
    }

private:
    static QString kLabel() { return QString::fromUtf8(WindowPickerOverlay::kStartRecording); }
    // Made once: looking a font up is a good part of a hover's cost.
    static const QFont& nameFont() {
        static const QFont font = systemFont(14, FontFaceWeight::Semibold);
        return font;
    }
    static const QFont& titleFont() {
        static const QFont font = systemFont(11);
        return font;
    }
    static const QFont& sizeFont() {
        static const QFont font = monospacedSystemFont(10);
        return font;
    }
    static const QFont& buttonFont() { return nameFont(); }
    // The button's label is the same on every card: measured once.
    static double buttonLabelWidth() {
        static const double width = QFontMetricsF(buttonFont()).horizontalAdvance(kLabel());
        return width;
    }
    // A line laid out once for every paint of the card, as the fonts' own placement would draw it.
    static QStaticText staticLine(const QString& text, const QFont& font) {
        QStaticText line(text);
        line.setTextFormat(Qt::PlainText);
        line.setPerformanceHint(QStaticText::AggressiveCaching);
        line.prepare(QTransform(), font);
        return line;
    }

    void layOut() {
        const QFontMetricsF n(nameFont()), t(titleFont()), s(sizeFont()), b(buttonFont());
        // Each text is shaped here once for the card's every paint, and measured as shaped; only a
        // text too wide is shaped again, shortened.
        lines_[0] = staticLine(name_, nameFont());
        lines_[1] = staticLine(title_, titleFont());
        lines_[2] = staticLine(size_, sizeFont());
        const double textW = std::min(360.0, std::max({lines_[0].size().width(),
                                                       title_.isEmpty() ? 0.0 : lines_[1].size().width(),
                                                       lines_[2].size().width()}));
        textWidth_ = textW;
        const auto fit = [&](QStaticText& line, const QFontMetricsF& m, const QString& text, const QFont& font) {
            if (line.size().width() > textW) line = staticLine(m.elidedText(text, Qt::ElideRight, textW), font);
        };
        fit(lines_[0], n, name_, nameFont());
        fit(lines_[1], t, title_, titleFont());
        fit(lines_[2], s, size_, sizeFont());
        const double textH = n.height() + (title_.isEmpty() ? 0 : 2 + t.height()) + 2 + s.height();
        const double headerW = (icon_.isNull() ? 0 : 32 + 10) + textW, headerH = std::max(textH, icon_.isNull() ? 0.0 : 32.0);
        const QSizeF buttonSize(24 + 10 + 8 + buttonLabelWidth() + 24, 12 + b.height() + 12);
        const double innerW = std::max(headerW, buttonSize.width());
        const QSizeF cardSize(innerW + 40, 20 + headerH + 12 + buttonSize.height() + 20);
        constexpr double margin = 44;  // room for the shadow
        card_ = QRectF(QPointF(margin, margin), cardSize);
        header_ = QRectF(card_.x() + 20 + (innerW - headerW) / 2, card_.y() + 20, headerW, headerH);
        button_ = QRectF(QPointF(card_.center().x() - buttonSize.width() / 2, header_.bottom() + 12), buttonSize);
        QPainterPath cardPath, buttonPath;
        cardPath.addRoundedRect(card_, 14, 14);
        buttonPath.addRoundedRect(button_, button_.height() / 2, button_.height() / 2);
        // Blurring is the costly part of a hover: the shadows are made again only for another size.
        if (cardSize != shadowSize_ || devicePixelRatioF() != shadowRatio_) {
            shadow_ = enlargedShadow(softShadow(cardPath, withAlpha(Qt::black, 0.4), 20, {0, 4}), devicePixelRatioF());
            shadowSize_ = cardSize;
            shadowRatio_ = devicePixelRatioF();
            buttonShadowSize_ = {};
        }
        if (buttonSize != buttonShadowSize_) {
            buttonShadow_ = enlargedShadow(softShadow(buttonPath, withAlpha(Qt::black, 0.3), 8, {0, 2}), devicePixelRatioF());
            buttonShadowSize_ = buttonSize;
            buttonShadowAt_ = button_.topLeft();
        }
        buttonShadow_.target.translate(button_.topLeft() - buttonShadowAt_);
        buttonShadowAt_ = button_.topLeft();
        resize(int(std::ceil(cardSize.width() + 2 * margin)), int(std::ceil(cardSize.height() + 2 * margin)));
        if (body_.isNull() || body_.deviceIndependentSize() != QSizeF(size()) || bodyButton_ != button_ ||
            body_.devicePixelRatio() != devicePixelRatioF())
            paintBody();
    }

    // What every card of this size shows alike: the shadows, the card with its edge and the button,
    // painted once rather than on every hover.
    void paintBody() {
        const qreal ratio = devicePixelRatioF();
        body_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        body_.setDevicePixelRatio(ratio);
        body_.fill(Qt::transparent);
        bodyButton_ = button_;
        QPainter p(&body_);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(shadow_.target.topLeft(), shadow_.image);
        QPainterPath card;
        card.addRoundedRect(card_, 14, 14);
        p.fillPath(card, withAlpha(Theme::surfacePrimary(), 0.92));
        p.setPen(QPen(withAlpha(Qt::white, 0.12), 0.5));
        p.drawPath(card);

        p.drawImage(buttonShadow_.target.topLeft(), buttonShadow_.image);
        QPainterPath capsule;
        capsule.addRoundedRect(button_, button_.height() / 2, button_.height() / 2);
        p.fillPath(capsule, QColor(255, 59, 48));
        const QFontMetricsF bm(buttonFont());
        const double labelWidth = 10 + 8 + bm.horizontalAdvance(kLabel());
        const double lx = button_.center().x() - labelWidth / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(lx, button_.center().y() - 5, 10, 10));
        p.setFont(buttonFont());
        p.setPen(Qt::white);
        p.drawText(QPointF(lx + 18, button_.center().y() + (bm.ascent() - bm.descent()) / 2), kLabel());
    }

    std::function<void()> onStart_;
    QString name_, title_, size_;
    QStaticText lines_[3];  // name, title and size as drawn
    QImage body_;           // the card without its texts and icon
    QRectF bodyButton_;     // where the body's button is
    QIcon icon_;
    double textWidth_ = 0;
    QRectF card_, header_, button_;
    SoftShadow shadow_, buttonShadow_;
    QSizeF shadowSize_, buttonShadowSize_;
    qreal shadowRatio_ = 0;
    QPointF buttonShadowAt_;  // the button's place the button shadow was made for
};

}  // namespace

namespace {

struct NoWindows final : WindowStack {
    std::vector<StackedWindow> none;
    const std::vector<StackedWindow>& frontToBack() const override { return none; }
};

}  // namespace

std::string windowSizeText(const Rect& bounds) { return numberText(bounds.width()) + " \u00d7 " + numberText(bounds.height()); }

// One screen's panel of the picker.
class PickerPanel final : public QWidget {
public:
    PickerPanel(WindowPickerOverlay& owner, QScreen* screen) : owner_(&owner) {
        preparePanel(*this, PanelKind::clickCatching);
        setGeometry(screen->geometry());
        setMouseTracking(true);
        card_ = new WindowCard(this, [this] {
            if (hovered_ && owner_) owner_->finish(hovered_, true);
        });
    }

    std::optional<std::uint32_t> hovered() const { return hovered_; }
    WindowCard* card() const { return card_; }

    // Once shown: the window system fills the plain parts of each change where it can.
    void attachFill() {
        if (devicePixelRatioF() == 1) fill_ = makePanelFill(*this);
    }

    void hoverAt(Point global) {
        if (owner_) setHovered(windowAtPoint(owner_->stack().frontToBack(), owner_->knownWindowIDs(), global));
    }

    // The window moved or the stack changed under a hovered window.
    void stackChanged() {
        if (!owner_) return;
        const QRect now = holeArea(hovered_);
        const QRect before = std::exchange(hole_, now);
        placeCard();
        if (now != before) repaintChange(changedBetween(before, now));
    }

protected:
    void mouseMoveEvent(QMouseEvent* e) override { hoverAt({e->globalPosition().x(), e->globalPosition().y()}); }
    void leaveEvent(QEvent*) override {
        // A card left behind on another screen would start a window the pointer is not on.
        if (owner_ && !rect().contains(mapFromGlobal(QCursor::pos()))) setHovered(std::nullopt);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !owner_) return;
        const auto id = windowAtPoint(owner_->stack().frontToBack(), owner_->knownWindowIDs(),
                                      {e->globalPosition().x(), e->globalPosition().y()});
        if (!id) {
            owner_->finish(std::nullopt, false);
        } else if (owner_->info(*id)) {
            owner_->finish(id, false);
        }
    }

    void paintEvent(QPaintEvent* event) override {
        if (!owner_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintVeil(p, event->region(), holeFrame());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The hint along the top.
        static const QFont font = systemFont(12, FontFaceWeight::Medium);
        static const QString hint = QString::fromUtf8(WindowPickerOverlay::kHint);
        const QRectF pillRect = hintPill();
        if (pillRect.intersects(event->rect())) {
            QPainterPath capsule;
            capsule.addRoundedRect(pillRect, pillRect.height() / 2, pillRect.height() / 2);
            p.fillPath(capsule, withAlpha(Qt::black, 0.6));
            p.setFont(font);
            p.setPen(withAlpha(Qt::white, 0.7));
            p.drawText(pillRect, Qt::AlignCenter, hint);
        }
    }

private:
    // The frame of the hovered window in the panel's coordinates, or none.
    std::optional<QRectF> holeFrame() const {
        const std::optional<Rect> frame =
            hovered_ ? currentWindowRect(owner_->stack().frontToBack(), *hovered_) : std::nullopt;
        if (!frame) return std::nullopt;
        return toQRectF(*frame).translated(-QPointF(geometry().topLeft()));
    }

    // The veil within `region`, with the hole over `local` when there is one.
    static void paintVeil(QPainter& p, const QRegion& region, const std::optional<QRectF>& hole) {
        const QRectF local = hole.value_or(QRectF());
        // Each pixel is written once: the veil around the hole, then the hole's tint in its place
        // (the rounded corners blend over the veil).
        QRegion veil = region;
        if (hole) veil -= QRegion(insideOf(local));
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& part : veil) p.fillRect(part, veilColour());
        if (!hole) return;
        // The inside as one plain fill; only the band along the rounded edge is filled as a path,
        // which would otherwise be scanned over the whole window.
        const QRect inside = insideOf(local);
        p.fillRect(inside, tintColour());
        p.save();
        p.setClipRegion(QRegion(local.toAlignedRect()) - QRegion(inside));
        QPainterPath path;
        path.addRoundedRect(local, 6, 6);
        p.fillPath(path, tintColour());
        p.restore();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPainterPath ring;
        ring.addRoundedRect(local.adjusted(-1.5, -1.5, 1.5, 1.5), 7, 7);
        p.strokePath(ring, QPen(withAlpha(kHighlight, 0.8), 3));
    }

    // The pixels that paintVeil writes along a hole on whole pixels: beyond the ring, under the
    // ring's straight sides, between those and the inside, and the inside.
    struct PlainPixels {
        QRgb veil, ring, edge, inside;
    };
    static const PlainPixels& plainPixels() {
        static const PlainPixels pixels = [] {
            QImage sample(64, 64, QImage::Format_ARGB32_Premultiplied);
            {
                QPainter p(&sample);
                p.setRenderHint(QPainter::Antialiasing);
                paintVeil(p, QRegion(sample.rect()), QRectF(16, 16, 32, 32));
            }
            const auto at = [&](int x) { return reinterpret_cast<const QRgb*>(sample.constScanLine(32))[x]; };
            return PlainPixels{at(1), at(14), at(18), at(32)};
        }();
        return pixels;
    }

    static QColor veilColour() { return withAlpha(Qt::black, 0.65); }
    static QColor tintColour() { return withAlpha(kHighlight, 0.25); }

    // The hole's inside, filled plainly; its rounded edge lies outside it.
    static QRect insideOf(const QRectF& local) { return local.adjusted(6, 6, -6, -6).toAlignedRect().adjusted(1, 1, -1, -1); }

    // The hint's capsule along the top.
    QRectF hintPill() const {
        static const QSizeF pill = [] {
            const QFontMetricsF m(systemFont(12, FontFaceWeight::Medium));
            return QSizeF(m.horizontalAdvance(QString::fromUtf8(WindowPickerOverlay::kHint)) + 32, m.height() + 16);
        }();
        return QRectF(QPointF((width() - pill.width()) / 2, 16), pill);
    }

    // Paints `changed` as it is now. With the window system's fills, the parts that are plainly one
    // colour (most of a change, as windows are large) are filled by it; the hole's rounded corners,
    // the hint and the card are painted as before, after the fills on the same connection.
    void repaintChange(const QRegion& changed) {
        if (!fill_) {
            update(changed);
            return;
        }
        const std::optional<QRectF> hole = holeFrame();
        QRegion painted = QRegion(hintPill().toAlignedRect().adjusted(-1, -1, 1, 1));
        if (card_->isVisible()) painted += card_->geometry();
        const PlainPixels& colour = plainPixels();
        if (hole && *hole != QRectF(hole->toRect())) {
            // Off whole pixels every pixel of the edge blends: the band along it is painted.
            painted += QRegion(hole_) - QRegion(hole_.adjusted(kEdgeBand, kEdgeBand, -kEdgeBand, -kEdgeBand));
        } else if (hole) {
            // Only the rounded corners blend; they lie within the band from 4 pixels outside.
            const QRect l = hole->toRect();
            const int left = l.left() - 4, right = l.right() + 1 - kEdgeBand;
            const int top = l.top() - 4, bottom = l.bottom() + 1 - kEdgeBand;
            for (const QPoint at : {QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom)})
                painted += QRect(at, QSize(kEdgeBand + 4, kEdgeBand + 4));
        }
        const QRegion plain = changed - painted;
        if (!hole) {
            fill_->fill(plain, colour.veil);
        } else {
            const QRect l = hole->toRect(), inside = insideOf(*hole);
            const QRect ringOuter = l.adjusted(-3, -3, 3, 3);
            fill_->fill(plain - QRegion(ringOuter), colour.veil);
            fill_->fill(plain & (QRegion(ringOuter) - QRegion(l)), colour.ring);
            fill_->fill(plain & (QRegion(l) - QRegion(inside)), colour.edge);
            fill_->fill(plain & QRegion(inside), colour.inside);
        }
        update(changed & painted);
    }

    // The ring and the rounded corners lie within this band along the hole's edge.
    static constexpr int kEdgeBand = 12;

    QRect holeArea(std::optional<std::uint32_t> id) const {
        if (!id) return {};
        auto frame = currentWindowRect(owner_->stack().frontToBack(), *id);
        if (!frame) return {};
        return toOuterQRect(*frame).translated(-geometry().topLeft()).adjusted(-4, -4, 4, 4).intersected(rect());
    }

    // What differs when the hole moves from `before` to `after`: where only one of them lies, and the
    // rounded edges and rings of both; inside both, the tint stays as it is.
    static QRegion changedBetween(const QRect& before, const QRect& after) {
        constexpr int band = kEdgeBand;
        const auto edge = [](const QRect& r) { return QRegion(r) - QRegion(r.adjusted(band, band, -band, -band)); };
        return (QRegion(before) ^ QRegion(after)) + edge(before) + edge(after);
    }

    void setHovered(std::optional<std::uint32_t> id) {
        if (id == hovered_) return;
        hovered_ = id;
        // Only the old and the new hole are painted again, not the whole screen nor the space between.
        const QRect before = std::exchange(hole_, holeArea(id));
        placeCard();
        repaintChange(changedBetween(before, hole_));
    }

    void placeCard() {
        const WindowInfo* info = hovered_ ? owner_->info(*hovered_) : nullptr;
        if (!info) {
            card_->hide();
            return;
        }
        // Centred on the window as it is now (its listed bounds when it is no longer on screen).
        const Rect frame = currentWindowRect(owner_->stack().frontToBack(), *hovered_).value_or(info->bounds);
        card_->present(*info, QPointF(frame.midX() - geometry().x(), frame.midY() - geometry().y()));
    }

    // The panel goes later than its picker when it is what ended it.
    QPointer<WindowPickerOverlay> owner_;
    WindowCard* card_ = nullptr;
    std::optional<std::uint32_t> hovered_;
    QRect hole_;
    std::unique_ptr<PanelFill> fill_;
};

using ActivePicker = ActiveOverlay<WindowPickerOverlay>;

WindowPickerOverlay::WindowPickerOverlay(std::unique_ptr<WindowStack> stack)
    : stack_(std::move(stack)), panels_(std::make_unique<ScreenPanels>([this] { cancel(); })) {
    if (!stack_) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        stack_ = makeWindowStackX11(primary ? primary->devicePixelRatio() : 1);
    }
    // No X display: nothing can be hovered, only Escape or a click ends the picker.
    if (!stack_) stack_ = std::make_unique<NoWindows>();
    stack_->onChanged = [this] {
        for (PickerPanel* panel : panels_->all<PickerPanel>()) panel->stackChanged();
    };
}

WindowPickerOverlay::~WindowPickerOverlay() { panels_->close(); }

WindowPickerOverlay* WindowPickerOverlay::active() { return ActivePicker::get(); }

void WindowPickerOverlay::show(std::vector<WindowInfo> windows, Completion completion) {
    if (panels_->isOpen()) return;
    ActivePicker::take(this);
    completion_ = std::move(completion);
    for (WindowInfo& w : windows) {
        known_.insert(w.windowID);
        infos_[w.windowID] = std::move(w);
    }
    panels_->open([this](QScreen& screen, int) { return std::make_unique<PickerPanel>(*this, &screen); });
    for (PickerPanel* panel : panels_->all<PickerPanel>()) panel->attachFill();
}

std::vector<QWidget*> WindowPickerOverlay::panels() const { return panels_->all(); }

QWidget* WindowPickerOverlay::card(std::size_t index) const { return panels_->all<PickerPanel>().at(index)->card(); }

QRect WindowPickerOverlay::cardButton(std::size_t index) const {
    return panels_->all<PickerPanel>().at(index)->card()->buttonRect().toAlignedRect();
}

const WindowInfo* WindowPickerOverlay::info(std::uint32_t windowID) const {
    auto it = infos_.find(windowID);
    return it == infos_.end() ? nullptr : &it->second;
}

void WindowPickerOverlay::finish(std::optional<std::uint32_t> windowID, bool startRecording) {
    std::optional<CaptureWindow> window;
    if (windowID)
        if (const WindowInfo* found = info(*windowID)) window = found->scWindow;
    panels_->close();
    // The choice is made: the offered windows and the desktop's stack (with its connection) go now,
    // not when the picker itself goes.
    infos_ = {};
    known_ = {};
    stack_ = std::make_unique<NoWindows>();
    ActivePicker::answerLater(this, [completion = std::move(completion_), window, startRecording] {
        if (completion) completion(window, startRecording);
    });
    completion_ = nullptr;
}

}  // namespace zelvo::overlays
