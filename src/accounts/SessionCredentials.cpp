#include "accounts/SessionCredentials.h"

namespace zelvo {
namespace {

// A token this close to its end is renewed before use.
constexpr double kRenewMarginSeconds = 60;

}  // namespace

SessionCredentials::SessionCredentials(FirebaseAuthClient& auth, const Clock& clock)
    : auth_(auth), clock_(clock) {}

void SessionCredentials::setSignedIn(const FirebaseUser& user) {
    idToken_ = user.idToken;
    refreshToken_ = user.refreshToken;
    expiresAt_ = clock_.nowSeconds() + static_cast<double>(user.expiresIn.count());
}

void SessionCredentials::restore(std::string refreshToken) {
    idToken_.clear();
    refreshToken_ = std::move(refreshToken);
    expiresAt_ = 0;
}

void SessionCredentials::clear() { restore({}); }

QCoro::Task<std::optional<std::string>> SessionCredentials::freshIdToken() {
    if (!idToken_.empty() && clock_.nowSeconds() + kRenewMarginSeconds < expiresAt_) co_return idToken_;
    if (refreshToken_.empty()) co_return std::nullopt;
    const std::string used = refreshToken_;
    try {
        const RefreshedIdToken fresh = co_await auth_.refreshIdToken(used);
        // A sign-out or a new sign-in while the refresh ran wins over its answer.
        if (refreshToken_ != used) co_return idToken_.empty() ? std::nullopt : std::optional(idToken_);
        idToken_ = fresh.idToken;
        refreshToken_ = fresh.refreshToken;
        expiresAt_ = clock_.nowSeconds() + static_cast<double>(fresh.expiresIn.count());
        co_return idToken_;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace zelvo
