#include "app/ForceUpdateView.h"

#include "accounts/AnalyticsService.h"
#include "accounts/UpdateService.h"
#include "accounts/views/SignInTheme.h"
#include "app/CardFrame.h"
#include "ui/Theme.h"
#include "platform/image/SymbolGlyphs.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {

ForceUpdateView::ForceUpdateView(AnalyticsService& analytics, ForceUpdateActions actions, AppVersion version,
                                 QWidget* parent)
    : QWidget(parent), analytics_(analytics), actions_(std::move(actions)), appVersion_(std::move(version)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(kCardSize, this);
    outer->addWidget(card, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(card->content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(48);
    auto* symbol = new QLabel(card->content());
    symbol->setPixmap(symbolPixmap("arrow.triangle.2.circlepath.circle.fill", 56, Theme::brandPrimary(),
                                   devicePixelRatioF()));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto* title = new QLabel(QStringLiteral("Update Required"), card->content());
    title->setFont(signin::systemFont(24, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    message_ = new QLabel(card->content());
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setMaximumWidth(360);
    message_->setFont(signin::subheadlineFont());
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::textSecondary().name()));
    column->addWidget(message_, 0, Qt::AlignHCenter);
    column->addSpacing(32);
    update_ = new CardButton(QStringLiteral("Update Now"), card->content());
    update_->setStyle(CardButton::Style::filled);
    auto* updateRow = new QHBoxLayout;
    updateRow->setContentsMargins(32, 0, 32, 0);
    updateRow->addWidget(update_);
    column->addLayout(updateRow);
    column->addSpacing(12);
    quit_ = new CardButton(QStringLiteral("Quit Zelvo"), card->content());
    quit_->setStyle(CardButton::Style::plain);
    quit_->setTextFont(signin::systemFont(13, QFont::Medium));
    quit_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(quit_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    version_ = new QLabel(appVersion_.line(), card->content());
    version_->setTextFormat(Qt::PlainText);
    version_->setFont(signin::systemFont(11));
    version_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.27);"));
    column->addWidget(version_, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    setUpdateMessage(QString::fromLatin1("A new version is required to continue using the app."));
    connect(update_, &CardButton::clicked, this, &ForceUpdateView::updateNow);
    connect(quit_, &CardButton::clicked, this, &ForceUpdateView::quit);
}

void ForceUpdateView::setUpdateMessage(const QString& message) { message_->setText(message); }

bool ForceUpdateView::hasUpdaterFeed() const {
    const QString feed = actions_.updateFeed ? actions_.updateFeed() : QString();
    return UpdateService::shouldStartUpdater(feed.toStdString());
}

void ForceUpdateView::updateNow() {
    const std::string method = hasUpdaterFeed() ? kUpdaterMethod : "download_page";
    analytics_.track(AnalyticsEvent::forceUpdateClicked, {{"method", method}});
    if (hasUpdaterFeed()) {
        if (actions_.checkForUpdates) actions_.checkForUpdates();
        return;
    }
    const QUrl page(actions_.downloadPage, QUrl::StrictMode);
    if (!page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty()) return;
    if (actions_.openUrl) actions_.openUrl(page);
}

void ForceUpdateView::quit() {
    analytics_.track(AnalyticsEvent::forceUpdateQuit);
    if (actions_.quit) actions_.quit();
}

void ForceUpdateView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    analytics_.track(AnalyticsEvent::forceUpdateShown,
                     {{"current_version", appVersion_.shortVersion.toStdString()}});
}

}  // namespace zelvo
