#include "app/ImportedVideoWindow.h"

#include "editor/controls/ControlFonts.h"
#include "editor/player/PreviewPlayer.h"
#include "instant/ResultPlayer.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zelvo {

namespace {

constexpr int kControlsHeight = 36;
constexpr int kControlsMargin = 12;
constexpr int kControlsMaxWidth = 520;

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

// The floating strip behind the controls.
class ControlsPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withAlpha(Theme::textPrimary(), 0.12), 1));
        painter.setBrush(withAlpha(Theme::surfaceElevated(), 0.86));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

QToolButton* controlButton(const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setFixedSize(28, 28);
    button->setIconSize(QSize(18, 18));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void setSymbol(QToolButton* button, const QString& symbol, const QString& name) {
    button->setIcon(QIcon(uiSymbolPixmap(symbol, 16, Theme::textPrimary(), button->devicePixelRatioF())));
    button->setToolTip(name);
    button->setAccessibleName(name);
}

// The content rectangle centred on the primary screen's free area; one larger than that area starts
// at its top-left corner, so the title bar stays within reach. Where it would cover one of
// `keepClear` (the recording bar), it goes just above or below it, whichever is nearer the middle
// and fits.
QRect centredFrame(Size content, const std::vector<QRect>& keepClear) {
    const QSize size(std::max(1, static_cast<int>(std::lround(content.width))),
                     std::max(1, static_cast<int>(std::lround(content.height))));
    QRect frame(QPoint(0, 0), size);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return frame;
    const QRect free = screen->availableGeometry();
    frame.moveCenter(free.center());
    frame.moveTopLeft(QPoint(std::max(frame.left(), free.left()), std::max(frame.top(), free.top())));
    constexpr int kGap = 16;
    // The title bar the window manager adds above the content.
    constexpr int kTitleBar = 32;
    // The window it would cover most.
    const QRect withTitle = frame.adjusted(0, -kTitleBar, 0, 0);
    const auto covered = [&withTitle](const QRect& r) {
        const QRect overlap = withTitle.intersected(r);
        return overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
    };
    const QRect* cover = nullptr;
    for (const QRect& clear : keepClear)
        if (covered(clear) > 0 && (!cover || covered(clear) > covered(*cover))) cover = &clear;
    if (cover) {
        const QRect& clear = *cover;
        std::optional<QRect> best;
        for (const int top : {clear.top() - kGap - size.height(), clear.bottom() + 1 + kGap + kTitleBar}) {
            QRect moved = frame;
            moved.moveTop(top);
            if (!free.contains(moved.adjusted(0, -kTitleBar, 0, 0))) continue;
            const auto away = [&](const QRect& r) { return std::abs(r.center().y() - free.center().y()); };
            if (!best || away(moved) < away(*best)) best = moved;
        }
        if (best) frame = *best;
    }
    return frame;
}

}  // namespace

ImportedVideoWindow::ImportedVideoWindow(const ImportedVideoWindowRequest& request, AudioPlayerFactory* audio,
                                         const Clock* clock, const std::vector<QRect>& keepClear, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      player_(std::make_unique<ResultPlayer>(request.movie, audio, clock)) {
    setObjectName(QStringLiteral("importedVideoWindow"));
    setWindowTitle(QString::fromStdString(request.title));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    player_->setLooping(false);

    view_ = new ImportedVideoView(*this, *player_, movieDisplayAspect(request.movie));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    controls_ = new ControlsPanel(this);
    controls_->setObjectName(QStringLiteral("movieControls"));
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    playButton_ = controlButton(QStringLiteral("playButton"), controls_);
    connect(playButton_, &QToolButton::clicked, this, [this] {
        // At its end the movie starts over.
        if (player_->hasEnded()) player_->seek(0);
        player_->togglePlay();
    });
    row->addWidget(playButton_);
    timeLabel_ = new QLabel(controls_);
    timeLabel_->setObjectName(QStringLiteral("timeLabel"));
    timeLabel_->setTextFormat(Qt::PlainText);
    timeLabel_->setFont(controls::systemFont(11));
    QPalette palette = timeLabel_->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    timeLabel_->setPalette(palette);
    row->addWidget(timeLabel_);
    slider_ = new QSlider(Qt::Horizontal, controls_);
    slider_->setObjectName(QStringLiteral("timeSlider"));
    slider_->setAccessibleName(QStringLiteral("Movie Position"));
    slider_->setFocusPolicy(Qt::NoFocus);
    slider_->setRange(0, 1);
    connect(slider_, &QSlider::sliderPressed, this, [this] { player_->setScrubbing(true); });
    connect(slider_, &QSlider::sliderReleased, this, [this] { player_->setScrubbing(false); });
    connect(slider_, &QSlider::sliderMoved, this, [this](int value) { player_->scrubTo(value / 1000.0); });
    row->addWidget(slider_, 1);
    muteButton_ = controlButton(QStringLiteral("muteButton"), controls_);
    connect(muteButton_, &QToolButton::clicked, this, [this] { player_->setMuted(!player_->isMuted()); });
    row->addWidget(muteButton_);

    linger_.setSingleShot(true);
    linger_.setInterval(kControlsLingerMs);
    connect(&linger_, &QTimer::timeout, this, &ImportedVideoWindow::updateControlsVisibility);
    connect(player_.get(), &ResultPlayer::timeChanged, this, &ImportedVideoWindow::refresh);
    connect(player_.get(), &ResultPlayer::stateChanged, this, &ImportedVideoWindow::refresh);

    const QRect frame = centredFrame(request.contentSize, keepClear);
    // Small enough to move aside, never smaller than it opened.
    setMinimumSize(std::min(frame.width(), 240), std::min(frame.height(), 135));
    setGeometry(frame);
    refresh();
}

ImportedVideoWindow::~ImportedVideoWindow() { player_->teardown(); }

void ImportedVideoWindow::refresh() {
    const bool playing = player_->isPlaying();
    setSymbol(playButton_, playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
              playing ? QStringLiteral("Pause Movie") : QStringLiteral("Play Movie"));
    setSymbol(muteButton_, player_->isMuted() ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"),
              player_->isMuted() ? QStringLiteral("Unmute") : QStringLiteral("Mute"));
    muteButton_->setEnabled(player_->hasSound());
    const double duration = std::max(player_->duration(), 0.01);
    slider_->setMaximum(static_cast<int>(duration * 1000));
    if (!slider_->isSliderDown()) slider_->setValue(static_cast<int>(player_->currentTime() * 1000));
    timeLabel_->setText(QString::fromStdString(instantTimeString(player_->currentTime()) + " / " +
                                               instantTimeString(duration)));
    updateControlsVisibility();
}

void ImportedVideoWindow::pointerMoved() {
    linger_.start();
    updateControlsVisibility();
}

void ImportedVideoWindow::updateControlsVisibility() {
    const bool shown = !player_->isPlaying() || (hovering_ && linger_.isActive()) || slider_->isSliderDown();
    if (controls_->isVisibleTo(this) != shown) controls_->setVisible(shown);
}

void ImportedVideoWindow::enterEvent(QEnterEvent*) {
    hovering_ = true;
    pointerMoved();
}

void ImportedVideoWindow::leaveEvent(QEvent*) {
    hovering_ = false;
    updateControlsVisibility();
}

void ImportedVideoWindow::resizeEvent(QResizeEvent*) { placeControls(); }

void ImportedVideoWindow::placeControls() {
    const int width = std::min(kControlsMaxWidth, std::max(0, this->width() - 2 * kControlsMargin));
    controls_->setGeometry((this->width() - width) / 2, height() - kControlsMargin - kControlsHeight, width,
                           kControlsHeight);
    controls_->raise();
}

void ImportedVideoWindow::closeEvent(QCloseEvent* event) {
    // Closed by the user the movie stops; the window is kept until the take ends.
    player_->pause();
    player_->teardown();
    event->accept();
}

ImportedVideoView::ImportedVideoView(ImportedVideoWindow& window, ResultPlayer& player, std::optional<double> aspect)
    : QWidget(&window), window_(window), player_(player), aspect_(aspect) {
    setObjectName(QStringLiteral("movieView"));
    setAccessibleName(QStringLiteral("Imported Video"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&player_.picture(), &editor::PreviewPlayer::pictureChanged, this, qOverload<>(&QWidget::update));
}

QRect ImportedVideoView::pictureRect() const {
    if (!aspect_) return {};
    QSizeF fitted = QSizeF(*aspect_ * 1000, 1000).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF frame(QPointF(0, 0), fitted);
    frame.moveCenter(QRectF(rect()).center());
    return frame.toAlignedRect().intersected(rect());
}

void ImportedVideoView::resizeEvent(QResizeEvent*) {
    // Decoded at the size it is drawn, so nothing is cropped.
    if (aspect_) player_.picture().setDrawnSize(pictureRect().size() * devicePixelRatioF());
}

void ImportedVideoView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(event->rect(), Qt::black);
    if (!aspect_) {
        // A movie of sound alone.
        const QPixmap note = uiSymbolPixmap(QStringLiteral("music.note"), 48, Theme::textTertiary(), devicePixelRatioF());
        const QSizeF size = note.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), note);
        return;
    }
    if (const auto picture = player_.picture().latestPicture()) painter.drawImage(QRectF(pictureRect()), picture->toQImage());
}

void ImportedVideoView::mouseMoveEvent(QMouseEvent* event) {
    window_.pointerMoved();
    QWidget::mouseMoveEvent(event);
}

void ImportedVideoView::mouseReleaseEvent(QMouseEvent* event) {
    // A click on the picture plays or pauses, as in the usual players.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (player_.hasEnded()) player_.seek(0);
        player_.togglePlay();
    }
    QWidget::mouseReleaseEvent(event);
}

ImportedVideoPlayback::~ImportedVideoPlayback() { close(); }

void ImportedVideoPlayback::play() {
    // The movie that has ended, or a window the user closed, plays no more.
    if (!window_ || !window_->isVisible() || window_->player().hasEnded()) return;
    window_->player().play();
}

void ImportedVideoPlayback::pause() {
    if (window_) window_->player().pause();
}

void ImportedVideoPlayback::close() {
    if (!window_) return;
    ImportedVideoWindow* window = window_.data();
    window_.clear();
    window->player().pause();
    window->player().teardown();
    window->hide();
    // Let go on a later turn: the take may stop from inside one of the window's own events.
    window->deleteLater();
}

std::unique_ptr<ImportedVideoPlayback> openImportedVideoWindow(const ImportedVideoWindowRequest& request,
                                                               AudioPlayerFactory* audio, const Clock* clock,
                                                               const std::vector<QRect>& keepClear) {
    auto* window = new ImportedVideoWindow(request, audio, clock, keepClear);
    window->show();
    window->raise();
    window->activateWindow();
    window->player().play();
    return std::make_unique<ImportedVideoPlayback>(window);
}

}  // namespace zelvo
