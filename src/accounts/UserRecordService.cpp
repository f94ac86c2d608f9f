#include "accounts/UserRecordService.h"

namespace zelvo {

UserRecordService::UserRecordService(FirestoreClient& db, std::string appVersion, std::string osVersion)
    : db_(db),
      appVersion_(appVersion.empty() ? "unknown" : std::move(appVersion)),
      osVersion_(std::move(osVersion)) {}

void UserRecordService::createOrUpdateUser(const AuthUser& user) {
    const std::string path = documentPath(user.uid);
    FirestoreFields fields{
        {"authProvider", FirestoreValue::string(std::string(rawValue(user.provider)))},
        {"lastSeenAt", FirestoreValue::serverTimestamp()},
        {"appVersion", FirestoreValue::string(appVersion_)},
        {"macOSVersion", FirestoreValue::string(osVersion_)},
        {"target", FirestoreValue::string("Orvana")},
    };
    // Absent values are left out, so the merge keeps what an earlier sign-in stored.
    if (user.email) fields.emplace_back("email", FirestoreValue::string(*user.email));
    if (user.displayName) fields.emplace_back("displayName", FirestoreValue::string(*user.displayName));

    // The first sign-in creates the record with its first-seen time; later ones fail this create
    // (the record exists) and keep it. The merge follows either way.
    FirestoreClient* db = &db_;
    db_.createDocument(
        path, {{"firstSeenAt", FirestoreValue::serverTimestamp()}},
        [db, path, fields](const std::optional<Error>&) { db->setData(path, fields, SetOptions::merge); });
}

void UserRecordService::updateLastSeen(const std::string& uid) {
    db_.updateData(documentPath(uid), {{"lastSeenAt", FirestoreValue::serverTimestamp()},
                                       {"appVersion", FirestoreValue::string(appVersion_)}});
}

}  // namespace zelvo
