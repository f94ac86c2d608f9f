#include "overlays/RegionSelector.h"

#include "overlays/OverlayScreens.h"
#include "overlays/RegionToolbar.h"
#include "overlays/ScreenPanels.h"
#include "overlays/SoftShadow.h"
#include "platform/core/UserDefaults.h"
#include "platform/image/Fonts.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace zelvo::overlays {
namespace {

QColor white(double a) { return QColor::fromRgbF(1, 1, 1, float(a)); }
QColor faded(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

QPointF qpoint(Point p) { return {p.x, p.y}; }

// Made once: looking a font up costs more than painting the label.
const QFont& labelFont() {
    static const QFont font = monospacedSystemFont(13, FontFaceWeight::Semibold);
    return font;
}

// The size label's capsule, centred where the rules put it.
QRectF sizeLabelRect(const Rect& rect, Size screen) {
    const QString text = QString::fromStdString(sizeText(rect));
    const QFontMetricsF m(labelFont());
    const QSizeF size(m.horizontalAdvance(text) + 20, m.height() + 10);
    const Point c = sizeLabelCenter(rect, screen);
    return QRectF(QPointF(c.x - size.width() / 2, c.y - size.height() / 2), size);
}

}  // namespace

void RegionSharedState::setOwnerScreenIndex(std::optional<int> index) {
    if (index == owner_) return;
    owner_ = index;
    emit ownerScreenIndexChanged();
}

// ---------------------------------------------------------------- canvas

RegionSelectorCanvas::RegionSelectorCanvas(Size screenSize, Completion completion, std::optional<Rect> savedRect,
                                           int initialCountdown, int screenIndex, RegionSharedState& shared)
    : screen_(screenSize),
      completion_(std::move(completion)),
      saved_(savedRect),
      initialCountdown_(initialCountdown),
      index_(screenIndex),
      shared_(&shared) {
    preparePanel(*this, PanelKind::clickCatching);
    resize(int(std::ceil(screenSize.width)), int(std::ceil(screenSize.height)));
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    toolbar_ = new RegionToolbar(*this);
    connect(&shared, &RegionSharedState::ownerScreenIndexChanged, this, [this] {
        if (shared_->ownerScreenIndex() == index_) return;
        confirmed_.reset();
        draggingInside_ = false;
        moveOffset_ = {};
        refreshControls();
        invalidate();
    });
}

RegionSelectorCanvas::~RegionSelectorCanvas() = default;

std::optional<double> RegionSelectorCanvas::ratio() const {
    return presetRatio(aspect_, toolbar_->ratioWField()->text().toStdString(), toolbar_->ratioHField()->text().toStdString());
}

std::optional<Rect> RegionSelectorCanvas::liveRect() const {
    if (!dragStart_ || !dragCurrent_ || draggingInside_) return std::nullopt;
    return overlays::liveRect(*dragStart_, *dragCurrent_, ratio());
}

std::optional<Rect> RegionSelectorCanvas::displayedRect() const {
    if (auto live = liveRect()) return live;
    if (!confirmed_) return std::nullopt;
    return draggingInside_ ? movedRect(*confirmed_, moveOffset_, screen_) : *confirmed_;
}

bool RegionSelectorCanvas::showsHint() const {
    return !dragStart_ && !confirmed_ && shared_ && !shared_->ownerScreenIndex();
}

bool RegionSelectorCanvas::showsControls() const { return confirmed_ && !liveRect() && !draggingInside_; }

void RegionSelectorCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    countdown_ = initialCountdown_;
    if (saved_) {
        if (auto restored = restoredRect(*saved_, screen_)) {
            confirmed_ = restored;
            if (shared_) shared_->setOwnerScreenIndex(index_);
            syncTextFields(*restored);
        }
    }
    refreshControls();
    // What the first paint shows, the hint or the restored selection, is known to go when it changes.
    invalidate();
}

void RegionSelectorCanvas::setConfirmed(std::optional<Rect> rect) {
    confirmed_ = rect;
    if (rect) syncTextFields(*rect);
    refreshControls();
    invalidate();
}

void RegionSelectorCanvas::syncTextFields(const Rect& r) {
    toolbar_->setNumbers(QString::fromStdString(numberText(r.width())), QString::fromStdString(numberText(r.height())),
                         QString::fromStdString(numberText(r.minX())), QString::fromStdString(numberText(r.minY())));
}

void RegionSelectorCanvas::refreshControls() {
    toolbar_->refresh();
    if (showsControls()) {
        const Point c = toolbarCenter(*confirmed_, screen_);
        toolbar_->placeAt({c.x, c.y});
        toolbar_->show();
        toolbar_->raise();
    } else {
        toolbar_->hide();
    }
}

QRegion RegionSelectorCanvas::marksRegion(const Rect& shown) const {
    // The outline's pen and its antialiasing reach 2 px either side of the edge.
    const QRectF r = toQRectF(shown);
    const QRect outer = r.adjusted(-3, -3, 3, 3).toAlignedRect();
    const QRect inner(QPoint(int(std::ceil(r.left() + 3)), int(std::ceil(r.top() + 3))),
                      QPoint(int(std::floor(r.right() - 3)) - 1, int(std::floor(r.bottom() - 3)) - 1));
    QRegion marks = QRegion(outer) - QRegion(inner);
    for (const Rect& line : gridLines(shown, grid_, toolbar_->gridColsField()->text().toStdString(),
                                      toolbar_->gridRowsField()->text().toStdString()))
        marks += toOuterQRect(line).adjusted(-2, -2, 2, 2);
    for (DragHandle h : kDragHandles) {
        const Point c = handlePoint(h, shown);
        const Size s = handleSize(h);
        marks += QRectF(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height).toAlignedRect().adjusted(-2, -2, 2, 2);
    }
    marks += sizeLabelRect(shown, screen_).toAlignedRect().adjusted(-2, -2, 2, 2);
    if (toolbar_->isVisible()) {
        marks += toolbar_->geometry();
        marks += barShadow_.target.translated(toolbar_->barRect().translated(toolbar_->pos()).topLeft()).toAlignedRect();
    }
    return marks.intersected(rect());
}

const SoftShadow& RegionSelectorCanvas::barShadow() {
    const QSize size = toolbar_->barRect().size();
    if (size != barShadowSize_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 10, 10);
        barShadow_ = enlargedShadow(softShadow(shape, QColor::fromRgbF(0, 0, 0, 0.4f), 12, {0, 4}), devicePixelRatioF());
        barShadowSize_ = size;
    }
    return barShadow_;
}

void RegionSelectorCanvas::invalidate() {
    // Painted again: where the clear inside came or went, and the marks before and after; the veil
    // elsewhere and the inside both rectangles share stay as they are.
    QRect hole;
    QRegion marks;
    if (auto shown = displayedRect()) {
        if (toolbar_->isVisible()) barShadow();
        hole = toOuterQRect(*shown).intersected(rect());
        marks = marksRegion(*shown);
    }
    if (showsHint()) marks = rect();
    update((QRegion(paintedHole_) ^ QRegion(hole)) | paintedMarks_ | marks);
    paintedHole_ = hole;
    paintedMarks_ = std::move(marks);
}

void RegionSelectorCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& part : event->region()) p.fillRect(part, QColor::fromRgbF(0, 0, 0, float(kVeilOpacity)));
    const std::optional<Rect> shown = displayedRect();
    if (shown) {
        const QRectF r = toQRectF(*shown);
        p.fillRect(r, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        const auto lines = gridLines(*shown, grid_, toolbar_->gridColsField()->text().toStdString(),
                                     toolbar_->gridRowsField()->text().toStdString());
        if (!lines.empty()) {
            p.save();
            p.setClipRect(r);
            // A faint dark edge keeps the white lines visible over light windows too.
            for (const Rect& line : lines) {
                const QRectF l = toQRectF(line);
                p.fillRect(l.width() < l.height() ? l.adjusted(-1, 0, 1, 0) : l.adjusted(0, -1, 0, 1),
                           QColor::fromRgbF(0, 0, 0, 0.18f));
                p.fillRect(l, white(0.35));
            }
            p.restore();
        }
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const auto drawLabel = [&](const Rect& rect) {
        const QRectF box = sizeLabelRect(rect, screen_);
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        p.fillPath(capsule, faded(Theme::surfacePrimary(), 0.85));
        p.setPen(QPen(white(0.3), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(capsule);
        p.setFont(labelFont());
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, QString::fromStdString(sizeText(rect)));
    };
    if (shown && !confirmed_) drawLabel(*shown);
    if (showsControls()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (DragHandle h : kDragHandles) {
            const Point c = handlePoint(h, *shown);
            const Size s = handleSize(h);
            const QRectF box(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height);
            if (isCornerHandle(h)) {
                p.drawEllipse(box);
            } else {
                p.drawRoundedRect(box, 2, 2);
            }
        }
        drawLabel(*shown);
        // The toolbar's shadow lies on the canvas, since the toolbar takes only its own rectangle.
        const SoftShadow& shadow = barShadow();
        p.drawImage(shadow.target.translated(toolbar_->barRect().translated(toolbar_->pos()).topLeft()), shadow.image);
    }
    if (showsHint()) {
        const QPixmap symbol = uiSymbolPixmap("cursorarrow.click.2", 22, Qt::white, devicePixelRatioF());
        const QFont title = systemFont(14, FontFaceWeight::Medium), note = systemFont(12);
        const QString titleText = tr("Drag to select the area you want to record");
        const QString noteText = tr("Press Esc to cancel");
        const QFontMetricsF tm(title), nm(note);
        const QSizeF symbolSize = symbol.deviceIndependentSize();
        const double w = std::max({symbolSize.width(), tm.horizontalAdvance(titleText), nm.horizontalAdvance(noteText)});
        const double h = symbolSize.height() + 7 + tm.height() + 7 + nm.height();
        const QRectF box(width() / 2.0 - w / 2 - 24, height() / 2.0 - h / 2 - 16, w + 48, h + 32);
        QPainterPath shape;
        shape.addRoundedRect(box, 12, 12);
        p.fillPath(shape, faded(Theme::surfaceBase(), 0.85));
        p.setPen(QPen(white(0.12), 0.5));
        p.drawPath(shape);
        double y = box.y() + 16;
        p.drawPixmap(QPointF(width() / 2.0 - symbolSize.width() / 2, y), symbol);
        y += symbolSize.height() + 7;
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRectF(box.x(), y, box.width(), tm.height()), Qt::AlignCenter, titleText);
        y += tm.height() + 7;
        p.setFont(note);
        p.setPen(white(0.6));
        p.drawText(QRectF(box.x(), y, box.width(), nm.height()), Qt::AlignCenter, noteText);
    }
}

void RegionSelectorCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !shared_) return;
    const Point at{e->position().x(), e->position().y()};
    pressAt_ = at;
    gestureBegan_ = false;
    gesture_ = Gesture::create;
    if (showsControls()) {
        // Later handles lie over earlier ones.
        for (auto it = kDragHandles.rbegin(); it != kDragHandles.rend(); ++it) {
            if (toQRectF(handleHitRect(*it, *confirmed_)).contains(qpoint(at))) {
                gesture_ = Gesture::handle;
                handle_ = *it;
                return;
            }
        }
    }
    if (confirmed_ && !liveRect() && toQRectF(moveArea(displayedRect().value_or(*confirmed_))).contains(qpoint(at)))
        gesture_ = Gesture::move;
}

void RegionSelectorCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (gesture_ == Gesture::none || !(e->buttons() & Qt::LeftButton)) return;
    const Point at{e->position().x(), e->position().y()};
    const double travel = std::hypot(at.x - pressAt_.x, at.y - pressAt_.y);
    const Size translation{at.x - pressAt_.x, at.y - pressAt_.y};
    switch (gesture_) {
        case Gesture::create:
            if (!gestureBegan_ && travel < kCreateThreshold) return;
            if (!dragStart_) {
                dragStart_ = pressAt_;
                confirmed_.reset();
                draggingInside_ = false;
                moveOffset_ = {};
                if (shared_) shared_->setOwnerScreenIndex(index_);
                refreshControls();
            }
            dragCurrent_ = at;
            break;
        case Gesture::move:
            if (!gestureBegan_ && travel < kMoveThreshold) return;
            if (!draggingInside_) {
                draggingInside_ = true;
                refreshControls();
            }
            moveOffset_ = translation;
            break;
        case Gesture::handle:
            if (!handleDragStart_) handleDragStart_ = confirmed_;
            if (handleDragStart_) {
                confirmed_ = adjustedRect(*handleDragStart_, handle_, translation, ratio());
                syncTextFields(*confirmed_);
                refreshControls();
            }
            break;
        case Gesture::none: break;
    }
    gestureBegan_ = true;
    invalidate();
}

void RegionSelectorCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const Gesture ended = gesture_;
    gesture_ = Gesture::none;
    if (!gestureBegan_) return;
    switch (ended) {
        case Gesture::create: {
            const auto live = liveRect();
            if (live && isKeepable(*live)) {
                confirmed_ = live;
                if (shared_) shared_->setOwnerScreenIndex(index_);
                syncTextFields(*live);
            } else {
                if (shared_) shared_->setOwnerScreenIndex(std::nullopt);
            }
            dragStart_.reset();
            dragCurrent_.reset();
            break;
        }
        case Gesture::move:
            if (auto moved = displayedRect()) {
                confirmed_ = moved;
                syncTextFields(*moved);
            }
            draggingInside_ = false;
            moveOffset_ = {};
            break;
        case Gesture::handle: handleDragStart_.reset(); break;
        case Gesture::none: break;
    }
    refreshControls();
    invalidate();
}

void RegionSelectorCanvas::chooseAspectRatio(AspectRatioPreset preset) {
    aspect_ = preset;
    if (preset == AspectRatioPreset::custom) {
        applyCustomRatio();
    } else if (preset != AspectRatioPreset::free && confirmed_) {
        setConfirmed(applyRatio(*confirmed_, presetInfo(preset).ratio, screen_));
    }
    refreshControls();
}

void RegionSelectorCanvas::chooseGrid(GridPreset preset) {
    grid_ = preset;
    refreshControls();
    invalidate();
}

void RegionSelectorCanvas::chooseCountdown(int seconds) {
    countdown_ = seconds;
    refreshControls();
}

void RegionSelectorCanvas::applyTextFields() {
    if (toolbar_->isSyncingFields() || !confirmed_) return;
    if (auto r = overlays::applySizeFields(*confirmed_, toolbar_->widthField()->text().toStdString(),
                                           toolbar_->heightField()->text().toStdString(), screen_))
        setConfirmed(r);
}

void RegionSelectorCanvas::applyPositionFields() {
    if (toolbar_->isSyncingFields() || !confirmed_) return;
    if (auto r = overlays::applyPositionFields(*confirmed_, toolbar_->xField()->text().toStdString(),
                                               toolbar_->yField()->text().toStdString(), screen_))
        setConfirmed(r);
}

void RegionSelectorCanvas::applyCustomRatio() {
    const auto r = presetRatio(AspectRatioPreset::custom, toolbar_->ratioWField()->text().toStdString(),
                               toolbar_->ratioHField()->text().toStdString());
    if (!r || !confirmed_) return;
    setConfirmed(applyRatio(*confirmed_, *r, screen_));
}

void RegionSelectorCanvas::record() {
    if (!confirmed_ || !completion_) return;
    completion_(confirmed_, true, countdown_);
}

// ---------------------------------------------------------------- overlay

using ActiveSelector = ActiveOverlay<RegionSelectorOverlay>;

RegionSelectorOverlay::RegionSelectorOverlay(UserDefaults& defaults, RegionSelectorOptions options)
    : options_(std::move(options)),
      defaults_(defaults),
      panels_(std::make_unique<ScreenPanels>([this] { cancel(); })) {
    if (!options_.displayNumber)
        options_.displayNumber = [](const QScreen& screen) -> std::optional<std::uint32_t> {
            if (screen.name().isEmpty()) return std::nullopt;
            return displayNumberFromName(screen.name().toStdString());
        };
}

RegionSelectorOverlay::~RegionSelectorOverlay() { panels_->close(); }

RegionSelectorOverlay* RegionSelectorOverlay::active() { return ActiveSelector::get(); }

std::uint32_t RegionSelectorOverlay::displayNumberFromName(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash == 0 ? 1 : hash;
}

std::optional<Rect> RegionSelectorOverlay::savedRect() const {
    const auto bytes = defaults_.bytesValue(kLastRectKey, {});
    if (bytes.empty()) return std::nullopt;
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    double v[4] = {0, 0, 0, 0};
    const char* keys[4] = {"x", "y", "w", "h"};
    for (const auto& [key, value] : json.items()) {
        if (!value.is_number()) return std::nullopt;
        for (int i = 0; i < 4; ++i)
            if (key == keys[i]) v[i] = value.get<double>();
    }
    return Rect(v[0], v[1], v[2], v[3]);
}

std::optional<std::uint32_t> RegionSelectorOverlay::savedDisplayID() const {
    const std::int64_t id = defaults_.intValue(kLastDisplayKey, 0);
    if (id <= 0 || id > std::int64_t(std::numeric_limits<std::uint32_t>::max())) return std::nullopt;
    return std::uint32_t(id);
}

void RegionSelectorOverlay::persistRect(const Rect& r, std::uint32_t displayID) const {
    const nlohmann::json json{{"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}};
    if (std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height())) {
        const std::string text = json.dump();
        defaults_.setBytes(kLastRectKey, UserDefaults::Bytes(text.begin(), text.end()));
    }
    defaults_.setInt(kLastDisplayKey, displayID);
}

void RegionSelectorOverlay::show(Completion completion) {
    if (panels_->isOpen()) return;
    ActiveSelector::take(this);
    completion_ = std::move(completion);
    const std::optional<Rect> saved = savedRect();
    const std::optional<std::uint32_t> savedDisplay = savedDisplayID();
    const int countdown = int(defaults_.intValue(kCountdownKey, kDefaultCountdown));
    panels_->open([&](QScreen& screen, int index) {
        const QRect frame = screen.geometry();
        const std::optional<std::uint32_t> number = options_.displayNumber(screen);
        std::optional<Rect> local;
        if (number && savedDisplay && *number == *savedDisplay && saved)
            local = Rect(saved->x() - frame.x(), saved->y() - frame.y(), saved->width(), saved->height());
        const Rect screenRect = toRect(frame);
        auto completionForScreen = [this, screenRect, number, guard = QPointer<RegionSelectorOverlay>(this)](
                                       std::optional<Rect> rect, bool start, int chosen) {
            if (!guard) return;
            defaults_.setInt(kCountdownKey, chosen);
            std::optional<Rect> global;
            if (rect) {
                global = Rect(rect->x() + screenRect.x(), rect->y() + screenRect.y(), rect->width(), rect->height());
                if (number) persistRect(*global, *number);
                // Only what lies on the screen can be recorded.
                global = global->intersection(screenRect);
            }
            finish(global, start, chosen);
        };
        auto canvas = std::make_unique<RegionSelectorCanvas>(Size{double(frame.width()), double(frame.height())},
                                                             std::move(completionForScreen), local, countdown,
                                                             index, shared_);
        canvas->move(frame.topLeft());
        return canvas;
    });
}

std::vector<RegionSelectorCanvas*> RegionSelectorOverlay::canvases() const {
    return panels_->all<RegionSelectorCanvas>();
}

void RegionSelectorOverlay::finish(std::optional<Rect> rect, bool startRecording, int countdown) {
    panels_->close();
    ActiveSelector::answerLater(this, [completion = std::move(completion_), rect, startRecording, countdown] {
        if (completion) completion(rect, startRecording, countdown);
    });
    completion_ = nullptr;
}

}  // namespace zelvo::overlays
