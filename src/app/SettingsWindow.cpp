#include "app/SettingsWindow.h"

#include "accounts/AccountSession.h"
#include "accounts/AnalyticsService.h"
#include "state/AppState.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

QString providerName(AuthProvider provider) {
    switch (provider) {
        case AuthProvider::apple:
            return QStringLiteral("Apple");
        case AuthProvider::google:
            return QStringLiteral("Google");
        case AuthProvider::emailLink:
            return QStringLiteral("Email");
        case AuthProvider::passkey:
            return QStringLiteral("Passkey");
    }
    return {};
}

QLabel* secondary(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace

SettingsWindow::SettingsWindow(AppState& state, AccountSession& account, AnalyticsService& analytics,
                               QWidget* parent)
    : QDialog(parent), state_(state), account_(account) {
    setWindowTitle(QStringLiteral("Settings"));
    setFixedWidth(350);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);

    auto* accountBox = new QGroupBox(QStringLiteral("Account"), this);
    auto* accountColumn = new QVBoxLayout(accountBox);
    accountRows_ = new QWidget(accountBox);
    auto* rows = new QFormLayout(accountRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    signedInAs_ = secondary(accountRows_);
    provider_ = secondary(accountRows_);
    rows->addRow(QStringLiteral("Signed in as"), signedInAs_);
    rows->addRow(QStringLiteral("Provider"), provider_);
    signOut_ = new QPushButton(QStringLiteral("Sign Out"), accountRows_);
    rows->addRow(signOut_);
    notSignedIn_ = secondary(accountBox);
    notSignedIn_->setText(QStringLiteral("Not signed in"));
    accountColumn->addWidget(accountRows_);
    accountColumn->addWidget(notSignedIn_);
    column->addWidget(accountBox);

    auto* privacyBox = new QGroupBox(QStringLiteral("Privacy"), this);
    auto* privacyColumn = new QVBoxLayout(privacyBox);
    disableAnalytics_ = new QCheckBox(QStringLiteral("Disable Analytics"), privacyBox);
    disableAnalytics_->setChecked(analytics.isOptedOut());
    privacyColumn->addWidget(disableAnalytics_);
    column->addWidget(privacyBox);

    connect(disableAnalytics_, &QCheckBox::toggled, this, [&analytics](bool on) { analytics.setOptOut(on); });
    connect(signOut_, &QPushButton::clicked, this, [this] { account_.signOut(state_); });
    connect(&state_, &AppState::authUserChanged, this, &SettingsWindow::refresh);
    refresh();
}

void SettingsWindow::refresh() {
    const std::optional<AuthUser>& user = state_.authUser();
    accountRows_->setVisible(user.has_value());
    notSignedIn_->setVisible(!user.has_value());
    if (!user) return;
    signedInAs_->setText(QString::fromStdString(user->email.value_or(user->displayName.value_or("Unknown"))));
    provider_->setText(providerName(user->provider));
}

}  // namespace zelvo
