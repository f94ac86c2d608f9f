#include "accounts/views/EmailLinkView.h"

#include "accounts/AnalyticsService.h"
#include "accounts/AuthService.h"
#include "accounts/views/SignInTheme.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

using signin::Theme;

QString css(const QColor& color) { return color.name(QColor::HexArgb); }

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(css(color)));
    return label;
}

QPushButton* plainButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }").arg(css(color)));
    return button;
}

}  // namespace

bool EmailLinkView::isValidEmail(const QString& text) {
    static const QRegularExpression kPattern(
        QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,64}"));
    return kPattern.match(text).hasMatch();
}

bool EmailLinkView::isValidEmail() const { return isValidEmail(field_->text()); }

EmailLinkView::EmailLinkView(AuthService& authService, AnalyticsService& analytics, QString email,
                             std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), auth_(authService), analytics_(analytics), onBack_(std::move(onBack)) {
    states_ = new QStackedLayout(this);

    // Entering an address.
    auto* entry = new QWidget(this);
    auto* entryColumn = new QVBoxLayout(entry);
    entryColumn->setContentsMargins(32, 0, 32, 0);
    entryColumn->setSpacing(16);
    back_ = plainButton(QStringLiteral("Back"), signin::systemFont(13, QFont::Medium), Theme::brandPrimary(),
                        entry);
    back_->setIcon(QIcon(symbolPixmap("chevron.left", 12, Theme::brandPrimary(), devicePixelRatioF())));
    back_->setIconSize(QSize(14, 14));
    entryColumn->addWidget(back_, 0, Qt::AlignLeft);
    entryColumn->addWidget(plainLabel(QStringLiteral("Enter your email"),
                                      signin::systemFont(18, QFont::DemiBold), Theme::label(), entry));
    field_ = new QLineEdit(email, entry);
    field_->setPlaceholderText(QStringLiteral("you@example.com"));
    field_->setFont(signin::systemFont(15));
    // The field that takes the typing shows it: on the dark card a thin caret alone is easily missed.
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 12px; border-radius: 10px; background: %1; "
                       "border: 1px solid %2; color: %3; } QLineEdit:focus { border-color: %4; }")
            .arg(css(Theme::surfaceTertiary()), css(Theme::surfaceElevated()), css(Theme::label()),
                 css(Theme::brandPrimary())));
    entryColumn->addWidget(field_);
    send_ = new QPushButton(QStringLiteral("Send Sign-In Link"), entry);
    send_->setFont(signin::systemFont(15, QFont::DemiBold));
    send_->setCursor(Qt::PointingHandCursor);
    entryColumn->addWidget(send_);
    error_ = plainLabel(QString(), signin::captionFont(), Theme::error(), entry);
    entryColumn->addWidget(error_);
    entryColumn->addStretch();
    states_->addWidget(entry);

    // Link sent.
    auto* sent = new QWidget(this);
    auto* sentColumn = new QVBoxLayout(sent);
    sentColumn->setContentsMargins(32, 0, 32, 0);
    sentColumn->setSpacing(16);
    auto* envelope = new QLabel(sent);
    envelope->setPixmap(symbolPixmap("envelope.badge.fill", 40, Theme::brandPrimary(), devicePixelRatioF()));
    envelope->setAlignment(Qt::AlignHCenter);
    envelope->setContentsMargins(0, 0, 0, 8);
    sentColumn->addWidget(envelope);
    sentColumn->addWidget(plainLabel(QStringLiteral("Check your inbox"),
                                     signin::systemFont(18, QFont::DemiBold), Theme::label(), sent));
    sentAddress_ = plainLabel(QString(), signin::subheadlineFont(), Theme::secondaryLabel(), sent);
    sentColumn->addWidget(sentAddress_);
    auto* hint =
        plainLabel(QStringLiteral("Click the link in the email to sign in. You can close this dialog — the "
                                  "app will detect the link automatically."),
                   signin::captionFont(), Theme::textTertiary(), sent);
    hint->setMaximumWidth(340);
    hint->setContentsMargins(0, 4, 0, 0);
    // Centred by stretches, not by an alignment: the column then asks the wrapped text's height at
    // the width the hint gets, and no line is cut off.
    auto* hintRow = new QHBoxLayout;
    hintRow->addStretch();
    hintRow->addWidget(hint, 1);
    hintRow->addStretch();
    sentColumn->addLayout(hintRow);
    differentMethod_ = plainButton(QStringLiteral("Use a different method"),
                                   signin::systemFont(13, QFont::Medium), Theme::brandPrimary(), sent);
    differentMethod_->setContentsMargins(0, 8, 0, 0);
    sentColumn->addWidget(differentMethod_, 0, Qt::AlignHCenter);
    sentColumn->addStretch();
    states_->addWidget(sent);

    connect(back_, &QPushButton::clicked, this, [this] {
        if (onBack_) onBack_();
    });
    connect(field_, &QLineEdit::textChanged, this, &EmailLinkView::refresh);
    connect(field_, &QLineEdit::returnPressed, this, &EmailLinkView::sendLink);
    connect(send_, &QPushButton::clicked, this, &EmailLinkView::sendLink);
    connect(differentMethod_, &QPushButton::clicked, this, [this] {
        // The address remembered for a later completion stays in the user defaults.
        auth_.setEmailLinkSent(false);
        auth_.setPendingEmail(std::nullopt);
        if (onBack_) onBack_();
    });
    connect(&auth_, &AuthService::changed, this, &EmailLinkView::refresh);
    refresh();
}

void EmailLinkView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!showsLinkSent()) field_->setFocus(Qt::OtherFocusReason);
}

bool EmailLinkView::showsLinkSent() const { return states_->currentIndex() == 1; }

void EmailLinkView::refresh() {
    states_->setCurrentIndex(auth_.emailLinkSent() ? 1 : 0);
    const bool valid = isValidEmail();
    const bool busy = auth_.isSigningIn();
    send_->setEnabled(valid && !busy);
    send_->setText(busy ? QStringLiteral("…") : QStringLiteral("Send Sign-In Link"));
    send_->setStyleSheet(QStringLiteral("QPushButton { padding: 12px; border-radius: 10px; border: none; "
                                        "background: %1; color: %2; }")
                             .arg(css(valid ? Theme::brandPrimary() : Theme::surfaceElevated()),
                                  css(valid ? Theme::black() : Theme::textTertiary())));
    error_->setText(auth_.error().value_or(QString()));
    error_->setVisible(auth_.error().has_value());
    const QString address =
        auth_.pendingEmail() ? QString::fromStdString(*auth_.pendingEmail()) : field_->text();
    sentAddress_->setText(QStringLiteral("We sent a sign-in link to\n") + address);
}

void EmailLinkView::sendLink() {
    if (!isValidEmail()) return;
    // Return in the field while a send runs would mail a second link.
    if (auth_.isSigningIn()) return;
    analytics_.track(AnalyticsEvent::signInStarted, {{"provider", std::string("emailLink")}});
    // The services outlive the view; the task goes on if the view is closed meanwhile.
    [](AuthService& auth, AnalyticsService& analytics, std::string email) -> QCoro::Task<void> {
        try {
            co_await auth.sendEmailLink(email);
            analytics.track(AnalyticsEvent::emailLinkSent);
        } catch (const std::exception& e) {
            const auto* own = dynamic_cast<const Error*>(&e);
            const std::string description = own != nullptr ? own->description() : e.what();
            auth.setError(QString::fromStdString(description));
            analytics.track(AnalyticsEvent::signInFailed,
                            {{"provider", std::string("emailLink")}, {"error", description}});
        }
    }(auth_, analytics_, field_->text().toStdString());
}

}  // namespace zelvo
