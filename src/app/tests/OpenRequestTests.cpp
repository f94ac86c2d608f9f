#include "AppTestSupport.h"
#include "app/OpenRequest.h"
#include "platform/cloud/testing/CloudTesting.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace zelvo {
namespace {

class OpenRequestTest : public ::testing::Test {
protected:
    testing::AppTestServices app;
    SignInLinkFinder finder = [this](const QUrl& url) { return app.services.account.signInLink(url); };
};

QString encoded(const char* text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(text)));
}

TEST_F(OpenRequestTest, RoutesIncomingUrlsByTheirTable) {
    const char* link = "https://p.example/__/auth/action?apiKey=k&mode=signIn&oobCode=XYZ";
    struct Case {
        QString url;
        OpenRoute route;
        std::string link;
    };
    const QString bareLink = QString::fromLatin1(link);
    const std::vector<Case> cases{
        {"zelvo://apple-callback?id_token=t", OpenRoute::appleCallback, {}},
        // Hosts are case-insensitive; QUrl lower-cases them.
        {"zelvo://Apple-Callback?id_token=t", OpenRoute::appleCallback, {}},
        {"zelvo://emailSignIn?link=" + encoded(link), OpenRoute::emailSignInLink, link},
        {"zelvo://emailsignin?link=" + encoded(link), OpenRoute::emailSignInLink, link},
        // No usable "link" item: the URL as a whole is tested, and else it is a document.
        {"zelvo://emailSignIn", OpenRoute::ignored, {}},
        {"zelvo://emailSignIn?link=", OpenRoute::ignored, {}},
        {"zelvo://emailSignIn?link=" + encoded("https://p.example/other"), OpenRoute::ignored, {}},
        {"zelvo://emailSignIn?mode=signIn&oobCode=Q", OpenRoute::emailSignInLink,
         "zelvo://emailsignin?mode=signIn&oobCode=Q"},
        {bareLink, OpenRoute::emailSignInLink, link},
        {"file:///home/u/Demo.orvana", OpenRoute::project, {}},
        {"file:///home/u/Demo.orvana/", OpenRoute::project, {}},
        {"file:///home/u/Brand.zelvostyle", OpenRoute::stylePreset, {}},
        // Extensions are compared exactly.
        {"file:///home/u/Demo.ORVANA", OpenRoute::ignored, {}},
        {"file:///home/u/Brand.ZelvoStyle", OpenRoute::ignored, {}},
        {"file:///home/u/movie.mov", OpenRoute::ignored, {}},
        {"file:///home/u/orvana", OpenRoute::ignored, {}},
        {"file:///home/u/.orvana", OpenRoute::ignored, {}},
    };
    for (const Case& c : cases) {
        const OpenRequest request = routeOpenUrl(QUrl(c.url), finder);
        EXPECT_EQ(request.route, c.route) << c.url.toStdString();
        EXPECT_EQ(request.link, c.link) << c.url.toStdString();
    }
}

TEST_F(OpenRequestTest, DocumentsFromTheFileManagerAreOnlyTheTwoPackageKinds) {
    EXPECT_EQ(documentRoute(QUrl::fromLocalFile("/a/b.orvana")), OpenRoute::project);
    EXPECT_EQ(documentRoute(QUrl::fromLocalFile("/a/b.zelvostyle")), OpenRoute::stylePreset);
    EXPECT_EQ(documentRoute(QUrl::fromLocalFile("/a/b.Orvana")), OpenRoute::ignored);
    EXPECT_EQ(documentRoute(QUrl("zelvo://apple-callback")), OpenRoute::ignored);
}

TEST_F(OpenRequestTest, AFailedLinkSignInNamesTheErrorAndLeavesTheAccountAlone) {
    struct State final : AuthenticationState {
        bool isAuthenticated() const override { return authenticated; }
        bool needsReAuth() const override { return false; }
        void setAuthUser(const std::optional<AuthUser>&) override { ++writes; }
        void setIsAuthenticated(bool value) override {
            authenticated = value;
            ++writes;
        }
        void setNeedsReAuth(bool) override { ++writes; }
        void setIsSessionRestored(bool) override { ++writes; }
        bool authenticated = false;
        int writes = 0;
    } state;
    // No pending address: the service's own error.
    const auto outcome = testing::runTask(app.services.account.completeEmailLinkSignIn(
        "https://p.example/__/auth/action?mode=signIn&oobCode=XYZ", state));
    ASSERT_TRUE(outcome.value) << outcome.errorText();
    EXPECT_EQ(**outcome.value,
              QStringLiteral("Email sign-in failed: Email address not found. Please try again."));
    EXPECT_EQ(state.writes, 0);
}

TEST(CommandLine, HandsOverUrlsAndAbsoluteFilesInOrder) {
    QTemporaryDir dir;
    QFile weird(dir.filePath("odd:name.orvana"));
    ASSERT_TRUE(weird.open(QIODevice::WriteOnly));
    weird.close();
    const QStringList arguments{"--verbose",
                                "zelvo://emailSignIn?link=x",
                                "Demo.orvana",
                                "../up/Brand.zelvostyle",
                                "/abs/Other.orvana",
                                "odd:name.orvana",
                                "",
                                "--",
                                "-dash.orvana"};
    const QList<QUrl> urls = urlsFromArguments(arguments, dir.path());
    const QString root = QDir::cleanPath(dir.path());
    const QString parent = QDir::cleanPath(dir.path() + "/..");
    EXPECT_EQ(
        urls,
        (QList<QUrl>{QUrl("zelvo://emailSignIn?link=x"), QUrl::fromLocalFile(root + "/Demo.orvana"),
                     QUrl::fromLocalFile(parent + "/up/Brand.zelvostyle"),
                     QUrl::fromLocalFile("/abs/Other.orvana"), QUrl::fromLocalFile(root + "/odd:name.orvana"),
                     QUrl::fromLocalFile(root + "/-dash.orvana")}));
}

}  // namespace
}  // namespace zelvo
