#pragma once
// The user's Cloud Firestore record, "users/<uid>": who signed in, how, when first and last seen,
// with which versions. Written in the background; failures are dropped without a word.
// Thread: main thread.

#include "accounts/AuthUser.h"
#include "platform/cloud/FirestoreClient.h"

#include <string>

namespace zelvo {

class UserRecordService {
public:
    // `appVersion` is the program's version ("unknown" when empty); `osVersion` the system's
    // human-readable version.
    UserRecordService(FirestoreClient& db, std::string appVersion, std::string osVersion);

    // Creates or merges the record; "firstSeenAt" is set only when the record is new.
    void createOrUpdateUser(const AuthUser& user);
    // Refreshes "lastSeenAt" and "appVersion" of an existing record; creates none.
    void updateLastSeen(const std::string& uid);

    static std::string documentPath(const std::string& uid) { return "users/" + uid; }

private:
    FirestoreClient& db_;
    std::string appVersion_;
    std::string osVersion_;
};

}  // namespace zelvo
