#include "accounts/KeychainService.h"
#include "accounts/SessionService.h"
#include "platform/cloud/testing/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace zelvo {
namespace {

class SessionServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Whole days are counted in local time; UTC keeps daylight-saving changes out of the table.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    SessionService sessionAt(QDateTime now) {
        return SessionService(keychain, [now] { return now; });
    }
    void storeAt(const QDateTime& when, const AuthUser& user) {
        sessionAt(when).storeSession(user, "refresh-1");
    }

    testing::MemorySecretStore store;
    KeychainService keychain{store, "org.zelvo.test"};
    const QDateTime signIn = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0), Qt::UTC);
    const AuthUser alice{"uid-a", "a@example.com", "Alice", AuthProvider::google};
};

TEST_F(SessionServiceTest, IsValidForNinetyWholeDaysFromTheSignIn) {
    storeAt(signIn, alice);
    EXPECT_EQ(store.items.at({"org.zelvo.test", "auth_timestamp"}), "2026-03-01T10:00:00Z");
    struct Case {
        qint64 seconds;
        SessionStatus::Kind kind;
    };
    const qint64 day = 24 * 3600;
    for (const Case& c :
         {Case{0, SessionStatus::Kind::valid}, Case{90 * day, SessionStatus::Kind::valid},
          Case{90 * day + 23 * 3600, SessionStatus::Kind::valid},
          Case{91 * day, SessionStatus::Kind::expired},
          // A stamp slightly ahead (clock skew) is accepted; one well ahead is not believed.
          Case{-60, SessionStatus::Kind::valid}, Case{-2 * day, SessionStatus::Kind::expired}}) {
        const SessionStatus status = sessionAt(signIn.addSecs(c.seconds)).checkSession();
        EXPECT_EQ(status.kind, c.kind) << c.seconds;
        if (c.kind == SessionStatus::Kind::valid) {
            EXPECT_EQ(status.user, alice);
        }
    }
    EXPECT_EQ(sessionAt(signIn).storedRefreshToken(), "refresh-1");
}

TEST_F(SessionServiceTest, MissingOrUnreadableItemsGiveNoSessionAndStayStored) {
    EXPECT_EQ(sessionAt(signIn).checkSession(), SessionStatus::none());
    keychain.set("uid-a", "auth_user_uid");
    EXPECT_EQ(sessionAt(signIn).checkSession(), SessionStatus::none());
    keychain.set("2026-03-01T10:00:00.123Z", "auth_timestamp");
    EXPECT_EQ(sessionAt(signIn).checkSession(), SessionStatus::none());
    EXPECT_EQ(keychain.get("auth_user_uid"), "uid-a");
    keychain.set("2026-03-01T10:00:00Z", "auth_timestamp");
    const SessionStatus status = sessionAt(signIn).checkSession();
    ASSERT_EQ(status.kind, SessionStatus::Kind::valid);
    EXPECT_EQ(status.user->provider, AuthProvider::emailLink);  // no provider item
    EXPECT_EQ(status.user->email, std::nullopt);
}

TEST_F(SessionServiceTest, ProvidersReadBackAsThemselvesAndUnknownOnesAsEmailLink) {
    for (const auto& [raw, provider] :
         std::vector<std::pair<std::string, AuthProvider>>{{"emailLink", AuthProvider::emailLink},
                                                           {"passkey", AuthProvider::passkey},
                                                           {"apple.com", AuthProvider::apple},
                                                           {"google.com", AuthProvider::google},
                                                           {"github.com", AuthProvider::emailLink},
                                                           {"", AuthProvider::emailLink}}) {
        storeAt(signIn, alice);
        keychain.set(raw, "auth_provider");
        EXPECT_EQ(sessionAt(signIn).checkSession().user->provider, provider) << raw;
    }
}

TEST_F(SessionServiceTest, ANewSessionKeepsNothingOfTheUserBefore) {
    storeAt(signIn, alice);
    storeAt(signIn, AuthUser{"uid-b", std::nullopt, std::nullopt, AuthProvider::emailLink});
    const SessionStatus status = sessionAt(signIn).checkSession();
    EXPECT_EQ(status.user, (AuthUser{"uid-b", std::nullopt, std::nullopt, AuthProvider::emailLink}));
}

TEST_F(SessionServiceTest, AFailingItemDoesNotStopTheOthersAndDeleteAllIsQuiet) {
    store.failStores = true;
    EXPECT_NO_THROW(storeAt(signIn, alice));
    EXPECT_THROW(keychain.set("x", "auth_user_uid"), Error);
    try {
        keychain.set("x", "auth_user_uid");
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), "Keychain error: -1");
    }
    store.failStores = false;
    keychain.deleteAll();
    keychain.deleteAll();
    EXPECT_TRUE(store.items.empty());
    EXPECT_EQ(KeychainService(store, "").service(), "com.tarnwick");
}

}  // namespace
}  // namespace zelvo
