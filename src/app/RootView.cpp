#include "app/RootView.h"

#include "app/CentredMessageBox.h"

#include "state/MediaNotice.h"
#include "editor/kit/MediaChooser.h"
#include <QtWidgets/QPushButton>
#include <algorithm>

#include "accounts/views/SignInTheme.h"
#include "ui/Theme.h"
#include "platform/core/TimerSource.h"
#include "state/AppState.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {

RootView::RootView(AppState& state, RootScreenFactory factory, TimerSource& timers, QWidget* parent)
    : QWidget(parent), state_(state), factory_(std::move(factory)), timers_(timers) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    toast_ = new QLabel(this);
    toast_->setTextFormat(Qt::PlainText);
    toast_->setFont(signin::systemFont(13, QFont::Medium));
    QColor capsule = Theme::surfaceTertiary();
    capsule.setAlphaF(0.95);
    toast_->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 10px; "
                                         "padding: 10px 16px; }")
                              .arg(capsule.name(QColor::HexArgb)));
    auto* shadow = new QGraphicsDropShadowEffect(toast_);
    shadow->setColor(QColor(0, 0, 0, 77));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    toast_->setGraphicsEffect(shadow);
    toast_->hide();

    // `changed` comes before a value changes; the property signals come after.
    for (auto signal :
         {&AppState::phaseChanged, &AppState::isUpdateRequiredChanged, &AppState::isSessionRestoredChanged,
          &AppState::isAuthenticatedChanged, &AppState::hasCompletedOnboardingChanged,
          &AppState::toastMessageChanged, &AppState::errorMessageChanged, &AppState::mediaNoticesChanged}) {
        connect(&state_, signal, this, &RootView::rebuild);
    }
    rebuild();
}

RootView::~RootView() = default;

RootInputs RootView::inputs() const {
    return RootInputs{state_.isUpdateRequired(), state_.isSessionRestored(), state_.isAuthenticated(),
                      state_.hasCompletedOnboarding(), state_.phase()};
}

void RootView::rebuild() {
    const RootInputs in = inputs();
    // The cross-fade follows the update, sign-in and onboarding gates and the phase kind; restoring
    // the session alone, or a countdown tick, animates nothing.
    const int keys[4] = {in.isUpdateRequired, in.isAuthenticated, in.hasCompletedOnboarding,
                         phaseKind(in.phase)};
    bool animate = false;
    for (int i = 0; i < 4; ++i) {
        if (animationKey_[i] != -1 && animationKey_[i] != keys[i]) animate = true;
        animationKey_[i] = keys[i];
    }
    const RootScreen screen = chooseScreen(in);
    if (!hasScreen_ || screen != screen_) showScreen(screen, animate);

    const WindowStyle style = windowStyle(in);
    if (!hasStyle_ || style != style_) {
        style_ = style;
        hasStyle_ = true;
        emit windowStyleChanged(style_);
    }
    updateToast();
    updateAlert();
}

namespace {

bool isEditor(RootScreen screen) { return screen == RootScreen::editor || screen == RootScreen::editorWithExport; }

}  // namespace

void RootView::showScreen(RootScreen screen, bool animate) {
    // The export sheet comes and goes over the editor; the editor itself stays.
    const bool keepEditor = hasScreen_ && current_ && isEditor(screen_) && isEditor(screen);
    screen_ = screen;
    hasScreen_ = true;
    if (sheet_) {
        QDialog* closing = sheet_;
        sheet_ = nullptr;
        closing->close();
        closing->deleteLater();
    }
    if (keepEditor) {
        openSheet();
        emit screenChanged(screen);
        return;
    }
    if (current_) {
        layout()->removeWidget(current_);
        // Off the screen at once: it is deleted only when the event loop comes round.
        current_->hide();
        current_->deleteLater();
    }
    QWidget* next = screen == RootScreen::black || !factory_.screen ? nullptr : factory_.screen(screen, this);
    current_ = next;
    if (next != nullptr) {
        if (screen == RootScreen::editor || screen == RootScreen::editorWithExport)
            next->setMinimumSize(kEditorMinimumSize);
        layout()->addWidget(next);
        next->show();
        if (animate) {
            auto* fade = new QGraphicsOpacityEffect(next);
            next->setGraphicsEffect(fade);
            auto* animation = new QPropertyAnimation(fade, "opacity", next);
            animation->setDuration(static_cast<int>(kCrossFade.count()));
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            animation->setEasingCurve(QEasingCurve::InOutQuad);
            // Once faded in, the screen paints directly again: an effect left in place draws every
            // child through its own cached picture, which can go stale and leave the screen dim.
            connect(
                animation, &QAbstractAnimation::finished, next, [next] { next->setGraphicsEffect(nullptr); },
                Qt::QueuedConnection);
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    openSheet();
    toast_->raise();
    update();
    emit screenChanged(screen);
}

void RootView::openSheet() {
    if (screen_ != RootScreen::editorWithExport || !factory_.exportSheet) return;
    // Pinned while exporting: the dialog ends the phase itself, never the sheet's own close.
    sheet_ = factory_.exportSheet(this);
    if (sheet_) {
        sheet_->setWindowModality(Qt::WindowModal);
        sheet_->show();
    }
}

void RootView::updateToast() {
    const std::optional<std::string>& message = state_.toastMessage();
    if (!message) {
        toastTimer_.reset();
        toast_->hide();
        return;
    }
    toast_->setText(QString::fromStdString(*message));
    placeToast();
    if (toast_->isHidden()) {
        toast_->show();
        toast_->raise();
        // The timer belongs to the capsule's appearance, not to its text.
        toastTimer_ = timers_.start(kToastDuration, TimerRepeat::once, [this] {
            toastTimer_.reset();
            state_.setToastMessage(std::nullopt);
        });
    }
}

void RootView::placeToast() {
    toast_->adjustSize();
    toast_->move((width() - toast_->width()) / 2, height() - 24 - toast_->height());
}

void RootView::updateAlert() {
    if (alert_) return;
    if (!state_.errorMessage()) {
        if (!state_.mediaNotices().empty()) showMediaNotice();
        return;
    }
    noticeShown_ = false;
    auto* alert = new CentredMessageBox(QMessageBox::NoIcon, QStringLiteral("Error"),
                                  QString::fromStdString(*state_.errorMessage()), QMessageBox::Ok, this);
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    // "OK" and any other way of dismissing it clear the message.
    connect(alert, &QDialog::finished, this, [this] {
        alert_ = nullptr;  // the closing box must not keep a notice waiting behind it back
        state_.setErrorMessage(std::nullopt);
    });
    alert_ = alert;
    alert->open();
}

namespace {

kit::MediaKind chooserKind(const EditorState& editor, const MediaNotice& notice) {
    if (notice.uses.empty()) return kit::MediaKind::movie;
    const ReferenceSite& site = notice.uses.front().site;
    switch (kindAt(editor.document(), site).value_or(ReferenceKind::movie)) {
        case ReferenceKind::image:
            return site.field == ReferenceField::logo ? kit::MediaKind::logo : kit::MediaKind::image;
        case ReferenceKind::sound:
            return kit::MediaKind::sound;
        case ReferenceKind::movie:
            break;
    }
    return kit::MediaKind::movie;
}

}  // namespace

void RootView::showMediaNotice() {
    // Shown over the editor that shows the project; should its window be made anew or shown
    // only later, the notice is mapped again over it.
    keepNoticeOverEditor();
    if (!isEditor(screen_)) return;
    const std::vector<MediaNotice>& notices = state_.mediaNotices();
    const auto missing = std::find_if(notices.begin(), notices.end(),
                                      [](const MediaNotice& notice) { return notice.place == MediaPlace::missing; });
    const bool anyMissing = missing != notices.end();
    auto* alert = new CentredMessageBox(QMessageBox::NoIcon,
                                  anyMissing ? QStringLiteral("Missing Media") : QStringLiteral("Media Outside the Project"),
                                  QString::fromStdString(mediaNoticeText(notices)), QMessageBox::Ok, this);
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    QPushButton* locate = nullptr;
    std::optional<MediaNotice> toLocate;
    if (missing != notices.end()) {
        toLocate = *missing;
        locate = alert->addButton(
            QStringLiteral("Locate \u201c%1\u201d\u2026").arg(QString::fromStdString(missing->file.filename().string())),
            QMessageBox::AcceptRole);
    }
    // Files outside the package are used only when the user says so.
    QPushButton* copy = nullptr;
    if (std::any_of(notices.begin(), notices.end(), [](const MediaNotice& n) { return n.place == MediaPlace::outside; })) {
        copy = alert->addButton(QStringLiteral("Copy into Project"), QMessageBox::AcceptRole);
        // Not copying is the safe answer, so it stays the default; without the "OK" mark.
        alert->button(QMessageBox::Ok)->setText(QStringLiteral("Not Now"));
        alert->button(QMessageBox::Ok)->setIcon(QIcon());
    }
    connect(alert, &QMessageBox::buttonClicked, this, [this, locate, copy, toLocate](QAbstractButton* button) {
        noticeShown_ = false;
        if (copy && button == copy) {
            alert_ = nullptr;  // the missing media, if any, are told next
            state_.copyOutsideMediaIntoProject();
            return;
        }
        if (button != locate || !toLocate) {
            state_.dismissMediaNotices();
            return;
        }
        if (!factory_.mediaChooser) return;
        alert_ = nullptr;  // as above: the refusal or the next notice may show at once
        // A cancelled chooser or a refused file leaves the notice to be shown again.
        factory_.mediaChooser->choose(chooserKind(state_.editorState(), *toLocate), this,
                                      [this, notice = *toLocate](std::optional<std::filesystem::path> file) {
                                          if (file) state_.locateMedia(notice, *file);
                                          updateAlert();
                                      });
    });
    alert_ = alert;
    noticeShown_ = true;
    alert->open();
}

void RootView::keepNoticeOverEditor() {
    if (watchedWindow_ != window()) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        if (watchedWindow_ != this) watchedWindow_->installEventFilter(this);
    }
    if (!alert_ || !noticeShown_ || !alert_->isVisible()) return;
    QWindow* over = window()->windowHandle();
    QWindow* notice = alert_->windowHandle();
    if (over && notice && notice->transientParent() != over) {
        // Mapped again, so the window manager keeps it over the window it belongs to.
        notice->setTransientParent(over);
        alert_->hide();
        alert_->open();
    }
    alert_->raise();
}

bool RootView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)) {
        // After the window's own handling, when its native window is in place.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (alert_)
                    keepNoticeOverEditor();
                else
                    updateAlert();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void RootView::paintEvent(QPaintEvent*) {
    if (screen_ != RootScreen::black) return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void RootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!toast_->isHidden()) placeToast();
}

void RootView::mousePressEvent(QMouseEvent* event) {
    // A press no control took lands here: the floating window moves with it.
    if (event->button() == Qt::LeftButton && style_.movableByBackground &&
        window()->windowHandle() != nullptr) {
        window()->windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}

PhasePlaceholder::PhasePlaceholder(const QString& name, QSize size, QWidget* parent)
    : QWidget(parent), name_(name) {
    setMinimumSize(size);
}

void PhasePlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
    painter.setBrush(Theme::surfacePrimary());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.setPen(Theme::textSecondary());
    painter.setFont(signin::systemFont(15, QFont::DemiBold));
    painter.drawText(rect(), Qt::AlignCenter, name_);
}

}  // namespace zelvo
