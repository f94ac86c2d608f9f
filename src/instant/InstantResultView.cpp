#include "instant/InstantResultView.h"

#include "accounts/AnalyticsService.h"
#include "editor/controls/ControlFonts.h"
#include "instant/ResultPlayer.h"
#include "editor/player/PreviewPlayer.h"
#include "platform/core/Error.h"
#include "platform/ui/UiSymbols.h"
#include "state/AppState.h"
#include "ui/Theme.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <fstream>
#include <system_error>

namespace zelvo {

namespace {

using controls::systemFont;
constexpr int kPadding = 12;
constexpr double kRadius = 14;
const QColor kOrange(255, 159, 10);
const QColor kGreen(48, 209, 88);

QColor white(double alpha) {
    QColor c(Qt::white);
    c.setAlphaF(alpha);
    return c;
}

QLabel* symbolLabel(const QString& name, double points, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(uiSymbolPixmap(name, points, color, parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

void setSymbol(QToolButton* button, const QString& name, double points, const QColor& color) {
    const QPixmap pixmap = uiSymbolPixmap(name, points, color, button->devicePixelRatioF());
    button->setIcon(QIcon(pixmap));
    button->setIconSize(pixmap.deviceIndependentSize().toSize());
}

QToolButton* roundButton(int size, double backgroundAlpha, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setFixedSize(size, size);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; background: %2; }")
                              .arg(size / 2)
                              .arg(white(backgroundAlpha).name(QColor::HexArgb)));
    return button;
}

void styleAction(QToolButton* button, bool prominent) {
    const QString background = prominent ? Theme::brandPrimary().name() : white(0.1).name(QColor::HexArgb);
    const QString text = prominent ? QStringLiteral("#000000") : QStringLiteral("#ffffff");
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; background: %1; color: %2;"
                                         " padding: 8px 0px; }")
                              .arg(background, text));
}

}  // namespace

void saveMovieCopy(const std::filesystem::path& movie, const std::filesystem::path& destination) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(movie, destination, error)) return;  // already there: nothing to copy
    const fs::path partial = destination.parent_path() / ("." + destination.filename().string() + ".partial");
    fs::copy_file(movie, partial, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(partial, destination, error);
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw Error("InstantResult", error.value(), error.message());
    }
}

InstantResultView::InstantResultView(AppState& state, InstantResultServices services, QWidget* parent)
    : QWidget(parent), state_(state), services_(std::move(services)), movie_(state.instantCompositeURL()) {
    setObjectName(QStringLiteral("instantResultView"));
    setAttribute(Qt::WA_TranslucentBackground);
    const int outer = kCardWidth + 2 * kPadding + 2 * kMargin;
    setFixedWidth(outer);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin + kPadding, kMargin + kPadding, kMargin + kPadding, kMargin + kPadding);
    column->setSpacing(10);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 12, Theme::brandPrimary(), this));
    auto* title = textLabel(QStringLiteral("Recording ready \u2014 drag the video into Slack or anywhere"),
                            systemFont(10, QFont::DemiBold), Qt::white, this);
    title->setWordWrap(true);
    header->addWidget(title, 1);
    header->addSpacing(6);
    auto* close = roundButton(20, 0.08, this);
    close->setObjectName(QStringLiteral("closeButton"));
    setSymbol(close, QStringLiteral("xmark"), 9, white(0.55));
    connect(close, &QToolButton::clicked, this, &InstantResultView::dismiss);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    // Video area.
    if (movie_) aspect_ = movieDisplayAspect(*movie_).value_or(aspect_);
    videoArea_ = new InstantVideoArea(*this, this);
    videoArea_->setFixedSize(kCardWidth, videoAreaHeight(aspect_, kCardWidth));
    videoArea_->setToolTip(QStringLiteral(
        "Drag the video into Slack, your file manager, or a message. Use the bar below to scrub, play, or mute."));
    column->addWidget(videoArea_, 0, Qt::AlignHCenter);

    // Transport.
    auto* transport = new QHBoxLayout;
    transport->setSpacing(10);
    playButton_ = roundButton(24, 0.14, this);
    playButton_->setObjectName(QStringLiteral("playButton"));
    connect(playButton_, &QToolButton::clicked, this, [this] {
        if (player_) player_->togglePlay();
    });
    transport->addWidget(playButton_);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, 1);
    slider_->setStyleSheet(QStringLiteral("QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }")
                               .arg(Theme::brandPrimary().name()));
    connect(slider_, &QSlider::sliderPressed, this, [this] {
        if (player_) player_->setScrubbing(true);
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        if (player_) player_->setScrubbing(false);
    });
    connect(slider_, &QSlider::sliderMoved, this, [this](int value) {
        if (player_) player_->scrubTo(value / 1000.0);
    });
    transport->addWidget(slider_, 1);
    timeLabel_ = textLabel(QString(), controls::monospacedFont(10, QFont::Medium), white(0.7), this);
    timeLabel_->setFixedWidth(78);
    timeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    transport->addWidget(timeLabel_);
    muteButton_ = new QToolButton(this);
    muteButton_->setObjectName(QStringLiteral("muteButton"));
    muteButton_->setFixedSize(24, 24);
    muteButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(muteButton_, &QToolButton::clicked, this, [this] {
        if (player_) player_->setMuted(!player_->isMuted());
        refreshTransport();
    });
    transport->addWidget(muteButton_);
    column->addLayout(transport);

    // Warning.
    if (const auto& warning = state_.instantCompositeWarning()) {
        warningRow_ = new QWidget(this);
        warningRow_->setObjectName(QStringLiteral("warningRow"));
        auto* row = new QHBoxLayout(warningRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 11, kOrange, warningRow_), 0,
                       Qt::AlignTop);
        auto* text = textLabel(QString::fromStdString(*warning), systemFont(11, QFont::DemiBold), kOrange,
                               warningRow_);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addWidget(warningRow_);
    }

    // Save status.
    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    saveStatusIcon_ = new QLabel(this);
    status->addWidget(saveStatusIcon_);
    saveStatus_ = textLabel(QString(), systemFont(11, QFont::Medium), kOrange, this);
    saveStatus_->setObjectName(QStringLiteral("saveStatus"));
    status->addWidget(saveStatus_, 1);
    column->addLayout(status);

    // Actions.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    const auto action = [&](const QString& name, const QString& symbol, auto run) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFont(systemFont(10, QFont::Medium));
        button->setCursor(Qt::PointingHandCursor);
        setSymbol(button, symbol, 13, Qt::white);
        styleAction(button, false);
        connect(button, &QToolButton::clicked, this, run);
        actions->addWidget(button);
        return button;
    };
    saveButton_ = action(QStringLiteral("saveButton"), QStringLiteral("square.and.arrow.down"), [this] { save(); });
    action(QStringLiteral("copyButton"), QStringLiteral("doc.on.doc"), [this] { copy(); })->setText(QStringLiteral("Copy"));
    action(QStringLiteral("editorButton"), QStringLiteral("slider.horizontal.3"), [this] { openInEditor(); })
        ->setText(QStringLiteral("Editor"));
    action(QStringLiteral("againButton"), QStringLiteral("arrow.counterclockwise"), [this] { recordAgain(); })
        ->setText(QStringLiteral("Again"));
    column->addLayout(actions);

    if (movie_) {
        player_ = std::make_unique<ResultPlayer>(*movie_, services_.audio, services_.clock);
        videoArea_->setPlayer(player_.get());
        connect(player_.get(), &ResultPlayer::timeChanged, this, &InstantResultView::refreshTransport);
        connect(player_.get(), &ResultPlayer::stateChanged, this, &InstantResultView::refreshTransport);
    }
    refreshSaved();
    refreshTransport();
}

InstantResultView::~InstantResultView() {
    if (player_) player_->teardown();
}

void InstantResultView::track(AnalyticsEvent event) {
    if (services_.analytics) services_.analytics->track(event);
}

void InstantResultView::refreshSaved() {
    const bool saved = savedDestination_.has_value();
    saveButton_->setText(saved ? QStringLiteral("Saved") : QStringLiteral("Save"));
    setSymbol(saveButton_, saved ? QStringLiteral("checkmark") : QStringLiteral("square.and.arrow.down"), 13,
              saved ? Qt::white : Qt::black);
    styleAction(saveButton_, !saved);
    const QColor color = saved ? white(0.8) : kOrange;
    saveStatusIcon_->setPixmap(uiSymbolPixmap(
        saved ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"), 11,
        saved ? kGreen : kOrange, devicePixelRatioF()));
    saveStatus_->setText(saved ? QStringLiteral("Saved to your computer \u2014 you can still drag it above.")
                               : QStringLiteral("Not saved yet"));
    QPalette palette = saveStatus_->palette();
    palette.setColor(QPalette::WindowText, color);
    saveStatus_->setPalette(palette);
}

void InstantResultView::refreshTransport() {
    const bool playing = player_ && player_->isPlaying();
    const bool muted = player_ && player_->isMuted();
    setSymbol(playButton_, playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 11, Qt::white);
    setSymbol(muteButton_, muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"), 11,
              white(0.85));
    muteButton_->setToolTip(muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"));
    const double duration = player_ ? player_->duration() : 0.01;
    const double now = player_ ? player_->currentTime() : 0;
    slider_->setMaximum(static_cast<int>(std::max(duration, 0.01) * 1000));
    if (!slider_->isSliderDown()) slider_->setValue(static_cast<int>(now * 1000));
    timeLabel_->setText(QString::fromStdString(instantTimeString(now) + " / " + instantTimeString(duration)));
    videoArea_->update();
}

void InstantResultView::save() {
    if (!movie_ || !services_.chooseSavePath) return;
    const auto chosen = services_.chooseSavePath(QString::fromStdString(movie_->filename().string()), this);
    if (!chosen) return;
    try {
        saveMovieCopy(*movie_, *chosen);
    } catch (const Error& e) {
        state_.setToastMessage("Save failed: " + e.description());
        return;
    }
    if (services_.reveal) services_.reveal(*chosen);
    track(AnalyticsEvent::instantResultSaved);
    savedDestination_ = *chosen;
    refreshSaved();
}

void InstantResultView::copy() {
    if (!movie_) return;
    if (services_.copyToClipboard) services_.copyToClipboard(*movie_);
    state_.setToastMessage(std::string("Copied \u2014 paste into Slack or your file manager"));
    track(AnalyticsEvent::instantResultCopied);
}

void InstantResultView::openInEditor() {
    if (player_) player_->teardown();
    track(AnalyticsEvent::instantOpenedInEditor);
    state_.setPhase(AppPhase::editing());
}

void InstantResultView::leave(bool again) {
    // The take's folder goes with the movie: an unsaved one is only thrown away when the user says so.
    if (!savedDestination_ && movie_ && services_.confirmDiscard && !services_.confirmDiscard(this)) return;
    if (player_) player_->teardown();
    if (again) track(AnalyticsEvent::instantRecordAgain);
    state_.setInstantCompositeURL(std::nullopt);
    state_.setInstantCompositeWarning(std::nullopt);
    state_.discardAndReset();
}

void InstantResultView::recordAgain() { leave(true); }

void InstantResultView::dismiss() { leave(false); }

std::unique_ptr<QMimeData> InstantResultView::dragData() const {
    auto data = std::make_unique<QMimeData>();
    if (!movie_) return data;
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(movie_->string()));
    data->setUrls({url});
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    return data;
}

void InstantResultView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (player_ && !player_->isPlaying()) player_->play();
    if (!anchored_) {
        anchored_ = true;
        // Once the window has its size: the bottom-left corner of the screen, 20 from its edges.
        QTimer::singleShot(0, this, [this] {
            QWidget* top = window();
            if (top == this && !isWindow()) return;
            const QScreen* screen = top->screen();
            if (!screen) return;
            const QRect visible = screen->availableGeometry();
            top->move(visible.left() + 20, visible.bottom() + 1 - top->frameGeometry().height() - 20);
        });
    }
}

void InstantResultView::hideEvent(QHideEvent* event) {
    if (player_) player_->teardown();
    QWidget::hideEvent(event);
}

void InstantResultView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // A soft shadow, 6 down, in layers fading out.
    for (int i = 8; i >= 1; --i) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(0.45 / 10 * (1.0 - i / 9.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(card.translated(0, 6).adjusted(-i * 1.5, -i * 1.5, i * 1.5, i * 1.5), kRadius + i,
                                kRadius + i);
    }
    QColor surface = Theme::surfacePrimary();
    surface.setAlphaF(0.98);
    painter.setBrush(surface);
    painter.setPen(QPen(white(0.08), 0.5));
    painter.drawRoundedRect(card, kRadius, kRadius);
}

void InstantResultView::mousePressEvent(QMouseEvent* event) {
    // The card moves the window by its background.
    if (event->button() == Qt::LeftButton)
        if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

InstantVideoArea::InstantVideoArea(InstantResultView& card, QWidget* parent) : QWidget(parent), card_(card) {
    setObjectName(QStringLiteral("videoArea"));
    setMouseTracking(true);
}

void InstantVideoArea::setPlayer(ResultPlayer* player) {
    player_ = player;
    if (!player) return;
    player->picture().setDrawnSize(size() * devicePixelRatioF());
    connect(&player->picture(), &editor::PreviewPlayer::pictureChanged, this, qOverload<>(&QWidget::update));
}

void InstantVideoArea::resizeEvent(QResizeEvent*) {
    if (player_) player_->picture().setDrawnSize(size() * devicePixelRatioF());
}

void InstantVideoArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 10, 10);
    painter.setClipPath(clip);
    painter.fillRect(rect(), Qt::black);
    if (player_) {
        if (const auto picture = player_->picture().latestPicture()) {
            const QImage image = picture->toQImage();
            const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                              image);
        }
    }
    if (hovering_) {
        const QRectF hint = QRectF(0, 0, 110, 66).translated((width() - 110) / 2.0, (height() - 66) / 2.0);
        QColor shade(0, 0, 0);
        shade.setAlphaF(0.32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(hint, 10, 10);
        const QPixmap hand = uiSymbolPixmap(QStringLiteral("hand.draw.fill"), 22, Qt::white, devicePixelRatioF());
        const QSizeF handSize = hand.deviceIndependentSize();
        painter.drawPixmap(QPointF(hint.center().x() - handSize.width() / 2, hint.top() + 10), hand);
        painter.setFont(systemFont(10, QFont::DemiBold));
        painter.setPen(Qt::white);
        painter.drawText(QRectF(hint.left(), hint.top() + 12 + handSize.height(), hint.width(), 20),
                         Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Drag to share"));
    }
    painter.setClipping(false);
    painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void InstantVideoArea::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void InstantVideoArea::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

void InstantVideoArea::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    pressAt_ = event->position().toPoint();
}

void InstantVideoArea::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || (event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    pressed_ = false;
    card_.track(AnalyticsEvent::instantShareDragged);
    auto* drag = new QDrag(this);
    drag->setMimeData(card_.dragData().release());
    drag->exec(Qt::CopyAction);
}

}  // namespace zelvo
