#pragma once
// The part of the sign-in card where the user asks for a sign-in link by e-mail: entering an
// address, or "link sent", as the shared sign-in service says. Thread: main thread.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace zelvo {

class AnalyticsService;
class AuthService;

class EmailLinkView final : public QWidget {
    Q_OBJECT
public:
    EmailLinkView(AuthService& authService, AnalyticsService& analytics, QString email,
                  std::function<void()> onBack, QWidget* parent = nullptr);

    // True when the text holds a well-formed address anywhere in it (the text is not trimmed).
    static bool isValidEmail(const QString& text);
    bool isValidEmail() const;
    // Sends the link for the field's text; ignored while invalid or while a send is under way.
    void sendLink();

    QLineEdit* emailField() const { return field_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* differentMethodButton() const { return differentMethod_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* sentAddressLabel() const { return sentAddress_; }
    bool showsLinkSent() const;

protected:
    // The address is typed at once: the field has the focus each time the form shows.
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AuthService& auth_;
    AnalyticsService& analytics_;
    std::function<void()> onBack_;
    QStackedLayout* states_ = nullptr;
    QPushButton* back_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* send_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* sentAddress_ = nullptr;
    QPushButton* differentMethod_ = nullptr;
};

}  // namespace zelvo
