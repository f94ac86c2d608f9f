#pragma once
// Cloud Firestore over its gRPC interface (google.firestore.v1.Firestore/Commit): documents are set,
// merged and updated with plain fields and server timestamps, as the signed-in user (its Firebase ID
// token). Nothing is cached on disk. Calls return at once; the RPC runs on the client's own worker
// and its completion comes back on the main thread. Thread: main thread.

#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/IdTokenProvider.h"
#include "platform/core/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelvo {

inline constexpr const char* kFirestoreErrorDomain = "Zelvo.FirestoreError";

enum class FirestoreErrorCode : int {
    notConfigured = 1,
    unauthenticated = 2,
    // Otherwise the gRPC status code plus 100 ("not found" = 105, "permission denied" = 107).
    rpcBase = 100,
};

struct FirestoreValue {
    enum class Kind { string, serverTimestamp };
    Kind kind = Kind::string;
    std::string text;

    static FirestoreValue string(std::string value) { return {Kind::string, std::move(value)}; }
    static FirestoreValue serverTimestamp() { return {Kind::serverTimestamp, {}}; }
};

// Fields in the order they were given; names are plain field names.
using FirestoreFields = std::vector<std::pair<std::string, FirestoreValue>>;

enum class SetOptions { overwrite, merge };

// Called on the main thread with nothing on success, or the failure.
using FirestoreCompletion = std::function<void(const std::optional<Error>&)>;

class FirestoreClient {
public:
    FirestoreClient(CloudSettings settings, IdTokenProvider& tokens);
    ~FirestoreClient();
    FirestoreClient(const FirestoreClient&) = delete;
    FirestoreClient& operator=(const FirestoreClient&) = delete;

    // `documentPath` is relative to the database ("users/abc"). With merge, only the named fields
    // change and a missing document is created; otherwise the document is replaced.
    void setData(std::string documentPath, FirestoreFields fields, SetOptions options,
                 FirestoreCompletion completion = {});
    // Creates the document with these fields; fails when it exists already.
    void createDocument(std::string documentPath, FirestoreFields fields,
                        FirestoreCompletion completion = {});
    // Changes the named fields of an existing document; fails when the document does not exist.
    void updateData(std::string documentPath, FirestoreFields fields, FirestoreCompletion completion = {});

    // "projects/<id>/databases/(default)".
    std::string databaseName() const;

    struct Impl;

private:
    enum class Precondition { none, mustExist, mustNotExist };
    void commit(std::string documentPath, FirestoreFields fields, bool withMask, Precondition precondition,
                FirestoreCompletion completion);

    CloudSettings settings_;
    IdTokenProvider& tokens_;
    std::shared_ptr<Impl> impl_;
};

// A field path as Firestore writes it: plain names as they are, others in backquotes.
std::string firestoreFieldPath(const std::string& name);

}  // namespace zelvo
