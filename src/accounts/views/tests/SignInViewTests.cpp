#include "accounts/tests/RecordingAnalyticsClient.h"
#include "Screenshots.h"
#include "accounts/AccountSession.h"
#include "accounts/AnalyticsService.h"
#include "accounts/AuthService.h"
#include "accounts/SessionService.h"
#include "accounts/UserRecordService.h"
#include "accounts/views/EmailLinkView.h"
#include "accounts/views/SignInTheme.h"
#include "accounts/views/SignInView.h"
#include "accounts/views/UpdatePrompt.h"
#include "platform/cloud/testing/CloudTesting.h"
#include "platform/cloud/testing/MemorySecretStore.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace zelvo {
namespace {

TEST(EmailLinkView, ValidatesAddressesAnywhereInTheText) {
    struct Case {
        const char* text;
        bool valid;
    };
    for (const Case& c : {Case{"a@b.c", false}, Case{"a@b.co", true}, Case{"  a@b.co  ", true},
                          Case{"write to a@b.co today", true}, Case{"Ann.Lee+x@Example.ORG", true},
                          Case{"a@b.", false}, Case{"@b.co", false}, Case{"ab.co", false}}) {
        EXPECT_EQ(EmailLinkView::isValidEmail(c.text), c.valid) << c.text;
    }
    EXPECT_TRUE(EmailLinkView::isValidEmail("a@b." + QString(65, 'x')));
}

class State final : public AuthenticationState {
public:
    bool isAuthenticated() const override { return authenticated; }
    bool needsReAuth() const override { return reAuth; }
    void setAuthUser(const std::optional<AuthUser>& u) override { user = u; }
    void setIsAuthenticated(bool value) override { authenticated = value; }
    void setNeedsReAuth(bool value) override { reAuth = value; }
    void setIsSessionRestored(bool) override {}

    std::optional<AuthUser> user;
    bool authenticated = false;
    bool reAuth = false;
};

class SignInScreenTest : public ::testing::Test {
protected:
    std::vector<std::string> tracks() const {
        std::vector<std::string> out;
        for (const std::string& call : client.calls) {
            if (call.starts_with("track ")) out.push_back(call);
        }
        return out;
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("zelvo.conf").toStdString()};
    testing::ManualClock clock;
    testing::ManualTimerSource timers{clock};
    testing::MemorySecretStore store;
    KeychainService keychain{store, "org.zelvo.test"};
    SessionService sessions{keychain};
    QNetworkAccessManager network;
    HttpClient http{network};
    FirebaseAuthClient firebase{http, testing::unreachableSettings()};
    SessionCredentials credentials{firebase, clock};
    AuthService auth{firebase, credentials, defaults, timers, {}};
    testing::RecordingAnalyticsClient client;
    AnalyticsService analytics{client, defaults, timers, "t", "https://eu.example"};
    FirestoreClient firestore{CloudSettings{}, credentials};
    UserRecordService records{firestore, "1.2", "Debian"};
    AccountSession account{auth, sessions, credentials, analytics, records};
    State state;
};

TEST_F(SignInScreenTest, AFailedSendReportsItsStartAndFailureOnceAndShowsTheError) {
    bool back = false;
    EmailLinkView view(auth, analytics, QString(), [&] { back = true; });
    EXPECT_FALSE(view.sendButton()->isEnabled());
    QTest::keyClicks(view.emailField(), "sam@example.com");
    EXPECT_TRUE(view.sendButton()->isEnabled());

    QTest::keyClick(view.emailField(), Qt::Key_Return);
    EXPECT_TRUE(auth.isSigningIn());
    EXPECT_FALSE(view.sendButton()->isEnabled());
    QTest::keyClick(view.emailField(), Qt::Key_Return);  // a second Return during the send
    ASSERT_TRUE(testing::waitUntil([&] { return !auth.isSigningIn(); }));

    const std::vector<std::string> sent = tracks();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], R"(track Sign In Started {"provider":"emailLink"})");
    EXPECT_TRUE(sent[1].starts_with(R"(track Sign In Failed {"error":)")) << sent[1];
    ASSERT_TRUE(auth.error());
    EXPECT_FALSE(view.errorLabel()->text().isEmpty());
    EXPECT_FALSE(view.showsLinkSent());
    EXPECT_FALSE(defaults.contains("pendingSignInEmail"));

    view.backButton()->click();
    EXPECT_TRUE(back);
}

TEST_F(SignInScreenTest, LinkSentStateNamesTheAddressAndADifferentMethodKeepsTheStoredOne) {
    auth.setPendingEmail("kim@example.com");
    auth.setEmailLinkSent(true);
    defaults.setString("pendingSignInEmail", "kim@example.com");
    bool back = false;
    EmailLinkView view(auth, analytics, QString(), [&] { back = true; });
    EXPECT_TRUE(view.showsLinkSent());
    EXPECT_EQ(view.sentAddressLabel()->text(), "We sent a sign-in link to\nkim@example.com");
    view.differentMethodButton()->click();
    EXPECT_TRUE(back);
    EXPECT_FALSE(auth.emailLinkSent());
    EXPECT_EQ(auth.pendingEmail(), std::nullopt);
    EXPECT_EQ(defaults.stringValue("pendingSignInEmail", ""), "kim@example.com");
}

TEST_F(SignInScreenTest, EachStateOfTheEmailFormShowsItsTextsWholeAndTheFieldTakesTheFocus) {
    for (const bool sent : {false, true}) {
        SCOPED_TRACE(sent);
        auth.setPendingEmail(sent ? std::optional<std::string>("kim@example.com") : std::nullopt);
        auth.setEmailLinkSent(sent);
        SignInView view(account, analytics, state, {"1.2", "7"});
        view.resize(SignInView::kWindowSize);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        // Opened as a person opens it: a click on the row.
        QTest::mouseClick(view.emailRow(), Qt::LeftButton);
        EmailLinkView* form = view.emailLinkView();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->showsLinkSent(), sent);
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::noLabelCutOff(view));
        if (!sent) {
            QLineEdit* field = form->emailField();
            EXPECT_TRUE(field->hasFocus());
            // The focus shows: the field's edge takes the brand colour.
            const QImage drawn = field->grab().toImage();
            const QColor edge = drawn.pixelColor(drawn.width() / 2, int(drawn.devicePixelRatio()) / 2);
            const QColor brand = signin::Theme::brandPrimary();
            EXPECT_LE(std::abs(edge.red() - brand.red()) + std::abs(edge.green() - brand.green()) +
                          std::abs(edge.blue() - brand.blue()),
                      60)
                << edge.name().toStdString();
        }
    }
}

TEST_F(SignInScreenTest, ScreenShowsSubtitleVersionErrorAndTakesItsWindowSize) {
    state.reAuth = true;
    QWidget window;
    window.setGeometry(100, 100, 800, 900);
    auto* view = new SignInView(account, analytics, state, {"1.2", ""}, &window);
    window.show();
    EXPECT_EQ(view->subtitleLabel()->text(), "Your session has expired. Please sign in again.");
    EXPECT_EQ(view->versionLabel()->text(), "v1.2 ()");
    EXPECT_FALSE(view->errorLabel()->isVisible());
    const QRect before = window.geometry();
    ASSERT_TRUE(testing::waitUntil([&] { return window.size() == SignInView::kWindowSize; }));
    EXPECT_EQ(window.geometry().topLeft(), before.topLeft() + QPoint(800 / 2 - 280, 900 / 2 - 330));

    auth.setError(QString("AuthServiceError: Authentication token not received. [missingToken]"));
    EXPECT_EQ(view->errorLabel()->text(),
              "AuthServiceError: Authentication token not received. [missingToken]");
    QTest::mouseClick(view->emailRow(), Qt::LeftButton);
    ASSERT_TRUE(view->showEmailLink());
    EXPECT_EQ(view->emailLinkView()->errorLabel()->text(), view->errorLabel()->text());
    view->emailLinkView()->backButton()->click();
    EXPECT_FALSE(view->showEmailLink());

    // A completed sign-in from here clears the expired-session flag and signs the program in.
    view->completeSignIn(AuthUser{"uid-g", "g@example.com", std::nullopt, AuthProvider::google});
    EXPECT_TRUE(state.authenticated);
    EXPECT_FALSE(state.reAuth);
    EXPECT_EQ(tracks(), (std::vector<std::string>{R"(track Sign In Completed {"provider":"google.com"})"}));
}

TEST_F(SignInScreenTest, AFailedGoogleSignInShowsTheErrorText) {
    SignInView view(account, analytics, state, {"1.2", "7"});
    QTest::mouseClick(view.googleRow(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return auth.error().has_value(); }));
    // No browser can be opened here: the flow ends as a cancelled one.
    EXPECT_EQ(
        view.errorLabel()->text(),
        "WebAuthenticationSessionError: The sign-in was cancelled. [Zelvo.WebAuthenticationSessionError 1]");
    EXPECT_FALSE(view.googleRow()->isLoading());
    EXPECT_FALSE(state.authenticated);
    EXPECT_TRUE(tracks().empty());
}

TEST_F(SignInScreenTest, ANewerVersionIsOfferedForDownloadInTheBrowser) {
    AppcastUpdater updater(http, "https://updates.example/appcast.xml", "1.2", true);
    QUrl opened;
    bool answer = false;
    UpdatePrompt prompt(
        updater, nullptr,
        [&](QWidget*, const QString&, const QString& text) {
            EXPECT_EQ(text, "Zelvo 1.10 is available. Download it now?");
            return answer;
        },
        [&](const QUrl& url) {
            opened = url;
            return true;
        });
    emit updater.updateFound(AppcastItem{"Zelvo 1.10", "1.10", "https://downloads.example/zelvo-1.10.deb"});
    EXPECT_TRUE(opened.isEmpty());
    answer = true;
    emit updater.updateFound(AppcastItem{"Zelvo 1.10", "1.10", "https://downloads.example/zelvo-1.10.deb"});
    EXPECT_EQ(opened, QUrl("https://downloads.example/zelvo-1.10.deb"));
}

// Writes the screen's picture into the test's working folder, for people to look at after a run.
TEST_F(SignInScreenTest, Screenshot) {
    SignInView view(account, analytics, state, {"1.2", "7"});
    view.resize(SignInView::kWindowSize);
    view.show();
    const QImage picture = view.grab().toImage();
    ASSERT_TRUE(picture.save("sign-in-screen.png"));
    EXPECT_TRUE(test::noLabelCutOff(view));
    // The card's dark fill at its centre, the window's own background outside it.
    EXPECT_LT(QColor(picture.pixel(280, 330)).lightness(), 60);
    // The application's icon at the head of the card, 64 x 64, with the icon's yellow at its middle.
    QLabel* icon = view.appIconLabel();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), QSize(64, 64));
    const QPoint middle = icon->mapTo(&view, QPoint(32, 30));
    const QColor drawn(picture.pixel(middle * picture.devicePixelRatio()));
    EXPECT_GT(drawn.red(), 180);
    EXPECT_LT(drawn.blue(), 80);
    EXPECT_LT(icon->mapTo(&view, QPoint(0, 0)).y(), view.subtitleLabel()->mapTo(&view, QPoint(0, 0)).y());
}

}  // namespace
}  // namespace zelvo
