#pragma once
// The Firebase tokens of the signed-in user: the ID token that cloud calls carry, and the refresh
// token that renews it (kept in the keychain with the stored session). Thread: main thread.

#include "platform/cloud/FirebaseAuthClient.h"
#include "platform/cloud/IdTokenProvider.h"
#include "platform/core/Clock.h"

#include <optional>
#include <string>

namespace zelvo {

class SessionCredentials final : public IdTokenProvider {
public:
    SessionCredentials(FirebaseAuthClient& auth, const Clock& clock);

    // After a sign-in: both tokens as Firebase Authentication returned them.
    void setSignedIn(const FirebaseUser& user);
    // At launch, from the stored session: only the refresh token is known.
    void restore(std::string refreshToken);
    void clear();
    const std::string& refreshToken() const { return refreshToken_; }

    QCoro::Task<std::optional<std::string>> freshIdToken() override;

private:
    FirebaseAuthClient& auth_;
    const Clock& clock_;
    std::string idToken_;
    std::string refreshToken_;
    double expiresAt_ = 0;
};

}  // namespace zelvo
