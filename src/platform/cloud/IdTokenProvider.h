#pragma once
// Hands out a current Firebase ID token of the signed-in user, refreshing it when it has run out.
// Thread: main thread.

#include <qcoro/qcorotask.h>

#include <optional>
#include <string>

namespace zelvo {

class IdTokenProvider {
public:
    virtual ~IdTokenProvider() = default;
    // Nothing when no user is signed in or the token cannot be refreshed.
    virtual QCoro::Task<std::optional<std::string>> freshIdToken() = 0;
};

}  // namespace zelvo
