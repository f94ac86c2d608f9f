#pragma once
// The settings window: the signed-in account with "Sign Out", and "Disable Analytics".
// Thread: main thread.

#include <QtWidgets/QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zelvo {

class AccountSession;
class AnalyticsService;
class AppState;

class SettingsWindow final : public QDialog {
    Q_OBJECT
public:
    SettingsWindow(AppState& state, AccountSession& account, AnalyticsService& analytics,
                   QWidget* parent = nullptr);

    QLabel* signedInAs() const { return signedInAs_; }
    QLabel* provider() const { return provider_; }
    QPushButton* signOutButton() const { return signOut_; }
    QCheckBox* disableAnalytics() const { return disableAnalytics_; }

private:
    void refresh();

    AppState& state_;
    AccountSession& account_;
    QLabel* signedInAs_ = nullptr;
    QLabel* provider_ = nullptr;
    QLabel* notSignedIn_ = nullptr;
    QWidget* accountRows_ = nullptr;
    QPushButton* signOut_ = nullptr;
    QCheckBox* disableAnalytics_ = nullptr;
};

}  // namespace zelvo
