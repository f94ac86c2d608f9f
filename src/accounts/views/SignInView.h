#pragma once
// The full-window sign-in screen: a card with "Continue with Google" and "Continue with Email"
// (the e-mail link view in place of the rows), the service's error text and the version line.
// A Google sign-in started here is completed here. Thread: main thread.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QStackedLayout;

namespace zelvo {

class AccountSession;
class AnalyticsService;
class AuthenticationState;
class EmailLinkView;
class SignInProviderRow;
struct AuthUser;

struct SignInVersion {
    QString shortVersion;  // "1.2"
    QString build;         // "345"
};

class SignInView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kWindowSize{560, 660};
    static constexpr QSize kCardSize{480, 580};
    // The application's icon among the program's resources.
    static constexpr const char* kAppIconPath = ":/zelvo/AppIcon.svg";

    SignInView(AccountSession& account, AnalyticsService& analytics, AuthenticationState& state,
               SignInVersion version, QWidget* parent = nullptr);

    bool showEmailLink() const { return showEmailLink_; }
    void setShowEmailLink(bool show);
    // Starts the sign-in on the main thread and returns at once.
    void signInWithGoogle();
    void completeSignIn(const AuthUser& user);

    QLabel* appIconLabel() const { return appIcon_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* versionLabel() const { return version_; }
    SignInProviderRow* googleRow() const { return googleRow_; }
    SignInProviderRow* emailRow() const { return emailRow_; }
    EmailLinkView* emailLinkView() const { return emailLinkView_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AccountSession& account_;
    AnalyticsService& analytics_;
    AuthenticationState& state_;
    bool showEmailLink_ = false;
    bool resized_ = false;
    QLabel* appIcon_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* version_ = nullptr;
    QStackedLayout* content_ = nullptr;
    SignInProviderRow* googleRow_ = nullptr;
    SignInProviderRow* emailRow_ = nullptr;
    QPointer<EmailLinkView> emailLinkView_;
    QWidget* contentHost_ = nullptr;
};

// One provider button row: a symbol, a title and a subtitle, and a chevron or a spinner.
class SignInProviderRow final : public QWidget {
    Q_OBJECT
public:
    SignInProviderRow(QString icon, QString title, QString subtitle, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    QSize sizeHint() const override { return {416, 60}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString icon_;
    QString title_;
    QString subtitle_;
    bool loading_ = false;
    int spinnerStep_ = 0;
    QTimer* spinner_ = nullptr;
};

}  // namespace zelvo
