#include "recording_ui/DisplaySelectionView.h"

#include "capture/ScreenCaptureService.h"
#include "editor/controls/ControlFonts.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SerialQueue.h"
#include "recording/DesktopRecordingCoordinator.h"
#include "recording_ui/BarStyle.h"
#include "recording_ui/ControlBarLogic.h"
#include "ui/Theme.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace zelvo {
namespace {

QString sizeText(long long width, long long height) {
    return QStringLiteral("%1 \u00d7 %2").arg(width).arg(height);
}

}  // namespace

DisplayCard::DisplayCard(std::uint32_t displayID, QString name, QString size, bool symbolTile, QWidget* parent)
    : QWidget(parent), displayID_(displayID), name_(std::move(name)), size_(std::move(size)), symbolTile_(symbolTile) {
    setFixedSize(240, 150 + 10 + 16 + 10 + 14);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name_);
    setAccessibleDescription(size_);
}

void DisplayCard::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update(tileRect());
}

void DisplayCard::snapshotArrived() {
    const PixelBufferRef frame = snapshot_->take();
    if (!frame) return;
    image_ = imageOf(frame);
    update(tileRect());
}

void DisplayCard::mousePressEvent(QMouseEvent* event) {
    if (tileRect().contains(event->position().toPoint())) emit clicked(displayID_);
}

void DisplayCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked(displayID_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void DisplayCard::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile = tileRect();
    QPainterPath shape;
    shape.addRoundedRect(tile, 10, 10);
    p.save();
    p.setClipPath(shape);
    p.fillRect(tile, Theme::surfaceSecondary());
    if (symbolTile_) {
        bar::drawSymbol(p, tile, QStringLiteral("display"), 40, bar::white(0.3));
    } else if (!image_.isNull()) {
        // Fills the tile keeping the picture's shape; what overflows is cut off.
        const QSizeF picture = image_.size();
        const double scale = std::max(tile.width() / picture.width(), tile.height() / picture.height());
        const QSizeF drawn = picture * scale;
        p.drawImage(QRectF(tile.center().x() - drawn.width() / 2, tile.center().y() - drawn.height() / 2,
                           drawn.width(), drawn.height()),
                    image_);
    }
    p.restore();
    if (selected_ || hasFocus()) {
        p.setPen(QPen(selected_ ? bar::blue() : bar::accent(), selected_ ? 3 : 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(symbolTile_ ? tile.adjusted(0, 0, 0, 0) : tile.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    if (!event->rect().intersects(QRect(0, 150, width(), height() - 150))) return;
    p.setPen(Theme::textPrimary());
    p.setFont(controls::systemFont(11, QFont::Medium));
    // A long monitor name is cut with an ellipsis; the card's accessible name holds it whole.
    p.drawText(QRectF(0, 160, width(), 16), Qt::AlignCenter,
               p.fontMetrics().elidedText(name_, Qt::ElideRight, width() - 8));
    p.setPen(Theme::textSecondary());
    p.setFont(controls::captionFont());
    p.drawText(QRectF(0, 186, width(), 14), Qt::AlignCenter, size_);
}

DisplaySelectionView::DisplaySelectionView(const RecordingUiServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch();
    row_ = new QHBoxLayout();
    row_->setSpacing(24);
    column->addLayout(row_);
    countLine_ = new QLabel(this);
    countLine_->setTextFormat(Qt::PlainText);
    countLine_->setFont(controls::captionFont());
    countLine_->setAlignment(Qt::AlignCenter);
    QPalette palette = countLine_->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    countLine_->setPalette(palette);
    column->addWidget(countLine_);
    column->addStretch();
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    connect(&coordinator.screenService(), &ScreenCaptureService::availableDisplaysChanged, this,
            &DisplaySelectionView::rebuildCards);
    connect(&coordinator, &RecordingCoordinator::changed, this, &DisplaySelectionView::refreshSelection);
    rebuildCards();
    load();
}

DisplaySelectionView::~DisplaySelectionView() { stopSnapshots(); }

QCoro::Task<void> DisplaySelectionView::load() {
    const std::weak_ptr<int> alive = alive_;
    DesktopRecordingCoordinator* coordinator = services_.coordinator;
    co_await coordinator->screenService().requestPermission();
    if (alive.expired()) co_return;
    if (coordinator->selectedDisplayIDs().empty()) {
        if (!coordinator->screenService().availableDisplays().empty())
            coordinator->setSelectedDisplayIDs({coordinator->screenService().availableDisplays().front().displayID});
        else if (!cards_.empty())
            coordinator->setSelectedDisplayIDs({cards_.front()->displayID()});
    }
    loaded_ = true;
    emit loaded();
}

void DisplaySelectionView::rebuildCards() {
    const std::vector<CaptureDisplay>& displays = services_.coordinator->screenService().availableDisplays();
    if (!cards_.empty() && displays == shown_) return;
    const bool running = !streams_.empty();
    stopSnapshots();
    // Off the screen at once: the list may change again before the deletion comes round.
    for (DisplayCard* card : cards_) {
        card->hide();
        card->deleteLater();
    }
    cards_.clear();
    shown_ = displays;
    row_->addStretch();
    if (!displays.empty()) {
        int number = 0;
        for (const CaptureDisplay& display : displays) {
            // The monitor's name ("DELL U2720Q", "HDMI-1"); one without a name by its place in the list.
            ++number;
            const QString name = display.name.empty() ? QStringLiteral("Display %1").arg(number)
                                                      : QString::fromStdString(display.name);
            cards_.push_back(new DisplayCard(display.displayID, name,
                                             sizeText(std::llround(display.frame.width()), std::llround(display.frame.height())),
                                             false, this));
        }
    } else {
        // Without the service's list: the desktop's screens, numbered in their order.
        std::uint32_t number = 0;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect frame = screen->geometry();
            const double scale = screen->devicePixelRatio();
            cards_.push_back(new DisplayCard(++number, screen->name(),
                                             sizeText(static_cast<long long>(frame.width() * scale),
                                                      static_cast<long long>(frame.height() * scale)),
                                             true, this));
        }
    }
    while (row_->count() > 0) delete row_->takeAt(0);
    row_->addStretch();
    for (DisplayCard* card : cards_) {
        row_->addWidget(card);
        connect(card, &DisplayCard::clicked, this, &DisplaySelectionView::toggle);
    }
    row_->addStretch();
    refreshSelection();
    if (running || isVisible()) startSnapshots();
}

void DisplaySelectionView::refreshSelection() {
    const std::set<std::uint32_t>& selection = services_.coordinator->selectedDisplayIDs();
    for (DisplayCard* card : cards_) card->setSelected(selection.contains(card->displayID()));
    const std::optional<std::string> line = displayCountLine(selection, static_cast<int>(cards_.size()));
    const QString text = line ? QString::fromStdString(*line) : QString();
    if (countLine_->text() != text) countLine_->setText(text);
    countLine_->setVisible(line.has_value());
}

void DisplaySelectionView::toggle(std::uint32_t displayID) {
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    std::set<std::uint32_t> next = toggledDisplaySelection(coordinator.selectedDisplayIDs(), displayID);
    if (next != coordinator.selectedDisplayIDs()) coordinator.setSelectedDisplayIDs(std::move(next));
}

void DisplaySelectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startSnapshots();
}

void DisplaySelectionView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopSnapshots();
}

void DisplaySelectionView::startSnapshots() {
    if (!services_.snapshots || !streams_.empty() || shown_.empty()) return;
    if (!queue_) queue_ = std::make_shared<SerialQueue>("display.thumbs");
    const qreal ratio = devicePixelRatioF();
    for (std::size_t i = 0; i < shown_.size() && i < cards_.size(); ++i) {
        const CaptureDisplay& display = shown_[i];
        if (display.frame.width() <= 0 || display.frame.height() <= 0) continue;
        // Just large enough to cover the tile: the grab is scaled down before it leaves the queue.
        const double cover = std::max(240.0 / display.frame.width(), 150.0 / display.frame.height()) * ratio;
        ScreenStreamConfiguration configuration;
        configuration.width = std::max(2, static_cast<int>(std::lround(display.frame.width() * cover)) & ~1);
        configuration.height = std::max(2, static_cast<int>(std::lround(display.frame.height() * cover)) & ~1);
        configuration.minimumFrameInterval = MediaTime(1, 1);
        QPointer<DisplayCard> card = cards_[i];
        std::shared_ptr<LatestFrame> holder = cards_[i]->snapshot();
        const std::weak_ptr<int> alive = snapshotToken_;
        ScreenStreamCallbacks callbacks;
        callbacks.onFrame = [card, holder, alive](const ScreenFrame& frame) {
            if (frame.status != FrameStatus::Complete || !frame.image) return;
            if (alive.expired()) return;
            if (!holder->store(frame.image)) return;
            postToMainThread(alive, [card] {
                if (card) card->snapshotArrived();
            });
        };
        callbacks.onStop = [](const Error& error) { log("[UI] Display snapshot stopped: ", error.description()); };
        try {
            streams_.push_back(services_.snapshots->startStream(ScreenContentFilter::display(display.displayID),
                                                                configuration, queue_, std::move(callbacks)));
        } catch (const Error& error) {
            log("[UI] No snapshot of display ", display.displayID, ": ", error.description());
        }
    }
}

void DisplaySelectionView::stopSnapshots() {
    if (streams_.empty()) return;
    // Stopping waits for the grab in flight; that happens away from the main thread.
    auto streams = std::make_shared<std::vector<std::unique_ptr<ScreenStream>>>(std::move(streams_));
    streams_.clear();
    snapshotToken_ = std::make_shared<int>(0);
    (void)QtConcurrent::run([streams] {
        for (auto& stream : *streams) stream->stop();
    });
}

void DisplaySelectionView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Theme::surfacePrimary());
}

}  // namespace zelvo
