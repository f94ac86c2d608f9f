#include "accounts/views/SignInView.h"

#include "accounts/AccountSession.h"
#include "accounts/AnalyticsService.h"
#include "accounts/AuthService.h"
#include "accounts/views/EmailLinkView.h"
#include "accounts/views/SignInTheme.h"
#include "platform/core/Log.h"

#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

using signin::Theme;

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// The card: a black gradient in a rounded rectangle with a hairline outline.
class SignInCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Theme::black());
        QColor bottom = Theme::black();
        bottom.setAlphaF(0.6);
        gradient.setColorAt(1, bottom);
        painter.fillPath(shape, gradient);
        QColor outline = Theme::label();
        outline.setAlphaF(0.1);
        painter.setPen(QPen(outline, 1));
        painter.drawPath(shape);
    }
};

// The application's icon at 64 x 64, clipped to its rounded square; none when the program carries
// no icon image.
QLabel* makeAppIcon(QWidget* parent) {
    constexpr int kSide = 64;
    const qreal dpr = parent->devicePixelRatioF();
    QImageReader reader(QString::fromLatin1(SignInView::kAppIconPath));
    reader.setScaledSize(QSize(kSide, kSide) * dpr);
    const QImage icon = reader.read();
    if (icon.isNull()) return nullptr;
    QPixmap clipped(QSize(kSide, kSide) * dpr);
    clipped.setDevicePixelRatio(dpr);
    clipped.fill(Qt::transparent);
    QPainter painter(&clipped);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, kSide, kSide), 14, 14);
    painter.setClipPath(shape);
    painter.drawImage(QRectF(0, 0, kSide, kSide), icon);
    painter.end();
    auto* label = new QLabel(parent);
    label->setFixedSize(kSide, kSide);
    label->setPixmap(clipped);
    return label;
}

}  // namespace

SignInProviderRow::SignInProviderRow(QString icon, QString title, QString subtitle, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), title_(std::move(title)), subtitle_(std::move(subtitle)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(60);
    // Painted text: a screen reader has only these to read.
    setAccessibleName(title_);
    setAccessibleDescription(subtitle_);
    spinner_ = new QTimer(this);
    spinner_->setInterval(80);
    connect(spinner_, &QTimer::timeout, this, [this] {
        spinnerStep_ = (spinnerStep_ + 1) % 12;
        update();
    });
}

void SignInProviderRow::setLoading(bool loading) {
    loading_ = loading;
    setEnabled(!loading);
    if (loading) {
        spinner_->start();
    } else {
        spinner_->stop();
    }
    update();
}

void SignInProviderRow::mouseReleaseEvent(QMouseEvent* event) {
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void SignInProviderRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, Theme::surfaceTertiary());

    const qreal dpr = devicePixelRatioF();
    const QRectF iconFrame(16, (height() - 32) / 2.0, 32, 32);
    painter.drawPixmap(iconFrame.topLeft() + QPointF(3, 3), symbolPixmap(icon_, 20, Theme::label(), dpr));

    const qreal textLeft = iconFrame.right() + 14;
    painter.setPen(Theme::label());
    painter.setFont(signin::systemFont(14, QFont::DemiBold));
    painter.drawText(QRectF(textLeft, 12, width() - textLeft - 48, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     title_);
    painter.setPen(Theme::secondaryLabel());
    painter.setFont(signin::systemFont(11));
    painter.drawText(QRectF(textLeft, 32, width() - textLeft - 48, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     subtitle_);

    const QPointF trailing(width() - 16 - 8, height() / 2.0);
    if (loading_) {
        for (int i = 0; i < 12; ++i) {
            QColor tick = Theme::secondaryLabel();
            tick.setAlphaF(0.15 + 0.85 * ((i + 12 - spinnerStep_) % 12) / 11.0);
            painter.save();
            painter.translate(trailing);
            painter.rotate(30.0 * i);
            painter.setPen(QPen(tick, 1.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -4), QPointF(0, -7));
            painter.restore();
        }
    } else {
        painter.drawPixmap(trailing - QPointF(8, 8),
                           symbolPixmap("chevron.right", 12, Theme::secondaryLabel(), dpr));
    }
}

SignInView::SignInView(AccountSession& account, AnalyticsService& analytics, AuthenticationState& state,
                       SignInVersion version, QWidget* parent)
    : QWidget(parent), account_(account), analytics_(analytics), state_(state) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);
    auto* card = new SignInCard(this);
    card->setFixedSize(kCardSize);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 8);
    QColor shadowColor = Theme::black();
    shadowColor.setAlphaF(0.5);
    shadow->setColor(shadowColor);
    card->setGraphicsEffect(shadow);
    outer->addWidget(card, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    column->addSpacing(36);
    appIcon_ = makeAppIcon(card);
    if (appIcon_) column->addWidget(appIcon_, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(plainLabel(QStringLiteral("Sign in to Zelvo"), signin::systemFont(22, QFont::Bold),
                                 Theme::label(), card));
    column->addSpacing(4);
    subtitle_ = plainLabel(QString(), signin::subheadlineFont(), Theme::textSecondary(), card);
    subtitle_->setFixedWidth(400);
    column->addWidget(subtitle_, 0, Qt::AlignHCenter);
    column->addSpacing(28);

    contentHost_ = new QWidget(card);
    content_ = new QStackedLayout(contentHost_);
    auto* rows = new QWidget(contentHost_);
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(32, 0, 32, 0);
    rowColumn->setSpacing(2);
    googleRow_ =
        new SignInProviderRow("g.circle.fill", "Continue with Google", "Use your Google account", rows);
    emailRow_ =
        new SignInProviderRow("envelope.fill", "Continue with Email", "We'll email you a sign-in link", rows);
    rowColumn->addWidget(googleRow_);
    rowColumn->addWidget(emailRow_);
    rowColumn->addStretch();
    content_->addWidget(rows);
    column->addWidget(contentHost_, 1);
    column->addSpacing(16);

    error_ = plainLabel(QString(), signin::captionFont(), Theme::error(), card);
    error_->setContentsMargins(32, 0, 32, 0);
    column->addWidget(error_);
    QColor versionColor = Theme::secondaryLabel();
    versionColor.setAlphaF(versionColor.alphaF() * 0.5);
    version_ = plainLabel(QStringLiteral("v%1 (%2)").arg(version.shortVersion, version.build),
                          signin::systemFont(11), versionColor, card);
    column->addWidget(version_);

    connect(googleRow_, &SignInProviderRow::clicked, this, &SignInView::signInWithGoogle);
    connect(emailRow_, &SignInProviderRow::clicked, this, [this] { setShowEmailLink(true); });
    connect(&account_.authService(), &AuthService::changed, this, &SignInView::refresh);
    refresh();
}

void SignInView::setShowEmailLink(bool show) {
    if (showEmailLink_ == show) return;
    showEmailLink_ = show;
    if (show) {
        // A fresh view each time: its field starts empty.
        emailLinkView_ = new EmailLinkView(
            account_.authService(), analytics_, QString(), [this] { setShowEmailLink(false); }, contentHost_);
        content_->addWidget(emailLinkView_);
        content_->setCurrentWidget(emailLinkView_);
    } else {
        content_->setCurrentIndex(0);
        if (emailLinkView_) emailLinkView_->deleteLater();
    }
}

void SignInView::refresh() {
    const AuthService& auth = account_.authService();
    subtitle_->setText(state_.needsReAuth()
                           ? QStringLiteral("Your session has expired. Please sign in again.")
                           : QStringLiteral("Sign in to get started."));
    googleRow_->setLoading(auth.isSigningIn());
    error_->setText(auth.error().value_or(QString()));
    error_->setVisible(auth.error().has_value());
}

void SignInView::signInWithGoogle() {
    [](QPointer<SignInView> self, AccountSession& account) -> QCoro::Task<void> {
        AuthService& auth = account.authService();
        try {
            const AuthUser user = co_await auth.signInWithGoogle();
            if (self) self->completeSignIn(user);
        } catch (const std::exception& e) {
            const QString text = signInErrorText(e);
            log("⚠️ Sign-in error: ", text.toStdString());
            auth.setError(text);
        }
    }(this, account_);
}

void SignInView::completeSignIn(const AuthUser& user) {
    account_.completeSignIn(user, state_);
    refresh();
}

void SignInView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (resized_) return;
    resized_ = true;
    // Once, after the first layout: the hosting window takes the screen's size about its centre.
    QTimer::singleShot(0, this, [this] {
        QWidget* host = window();
        if (host == nullptr || host == this) return;
        const QRect frame = host->geometry();
        const QPoint centre(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2);
        host->setGeometry(
            QRect(centre - QPoint(kWindowSize.width() / 2, kWindowSize.height() / 2), kWindowSize));
    });
}

}  // namespace zelvo
