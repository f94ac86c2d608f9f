#include "accounts/AccountSession.h"

#include "accounts/AnalyticsService.h"
#include "accounts/AuthService.h"
#include "accounts/SessionCredentials.h"
#include "accounts/SessionService.h"
#include "accounts/TestFlightDetector.h"
#include "accounts/UserRecordService.h"

#include <QtCore/QUrlQuery>

namespace zelvo {

AccountSession::AccountSession(AuthService& auth, SessionService& sessions, SessionCredentials& credentials,
                               AnalyticsService& analytics, UserRecordService& userRecords)
    : auth_(auth),
      sessions_(sessions),
      credentials_(credentials),
      analytics_(analytics),
      userRecords_(userRecords) {}

void AccountSession::completeSignIn(const AuthUser& user, AuthenticationState& state) {
    sessions_.storeSession(user, credentials_.refreshToken());
    state.setAuthUser(user);
    state.setIsAuthenticated(true);
    state.setNeedsReAuth(false);
    analytics_.identify(user.uid, user.email, user.provider);
    analytics_.track(AnalyticsEvent::signInCompleted, {{"provider", std::string(rawValue(user.provider))}});
    userRecords_.createOrUpdateUser(user);
}

void AccountSession::restoreSession(AuthenticationState& state) {
    if (TestFlightDetector::isTestFlight()) {
        state.setIsAuthenticated(true);
    } else if (!state.isAuthenticated()) {
        const SessionStatus status = sessions_.checkSession();
        switch (status.kind) {
            case SessionStatus::Kind::expired:
                state.setIsAuthenticated(false);
                state.setNeedsReAuth(true);
                auth_.signOut();
                sessions_.deleteAll();
                break;
            case SessionStatus::Kind::none:
                state.setIsAuthenticated(false);
                break;
            case SessionStatus::Kind::valid: {
                const AuthUser& user = *status.user;
                credentials_.restore(sessions_.storedRefreshToken());
                state.setAuthUser(user);
                state.setIsAuthenticated(true);
                state.setNeedsReAuth(false);
                analytics_.identify(user.uid, user.email, user.provider);
                userRecords_.updateLastSeen(user.uid);
                break;
            }
        }
    }
    state.setIsSessionRestored(true);
}

void AccountSession::signOut(AuthenticationState& state) {
    auth_.signOut();
    sessions_.deleteAll();
    state.setIsAuthenticated(false);
    state.setAuthUser(std::nullopt);
}

std::optional<std::string> AccountSession::signInLink(const QUrl& url) const {
    // URL hosts are case-insensitive (QUrl lower-cases them).
    if (url.host().compare(QLatin1String("emailSignIn"), Qt::CaseInsensitive) == 0) {
        const std::string link = QUrlQuery(url).queryItemValue("link", QUrl::FullyDecoded).toStdString();
        if (!link.empty() && auth_.isSignInWithEmailLink(link)) return link;
    }
    const std::string whole = url.toString(QUrl::FullyEncoded).toStdString();
    if (auth_.isSignInWithEmailLink(whole)) return whole;
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> AccountSession::completeEmailLinkSignIn(std::string link,
                                                                            AuthenticationState& state) {
    try {
        const AuthUser user = co_await auth_.completeEmailLinkSignIn(std::move(link));
        completeSignIn(user, state);
        co_return std::nullopt;
    } catch (const Error& error) {
        co_return QStringLiteral("Email sign-in failed: ") + QString::fromStdString(error.description());
    } catch (const std::exception& error) {
        co_return QStringLiteral("Email sign-in failed: ") + QString::fromUtf8(error.what());
    }
}

}  // namespace zelvo
