#include "platform/cloud/FirestoreClient.h"

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SerialQueue.h"

#include "google/firestore/v1/firestore.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <QtCore/QCoreApplication>

#include <chrono>
#include <regex>

namespace zelvo {

struct FirestoreClient::Impl {
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<google::firestore::v1::Firestore::Stub> stub;
    // Declared last: destroyed first, so queued RPCs drain while the stub still exists.
    std::unique_ptr<SerialQueue> queue = std::make_unique<SerialQueue>("Firestore");
};

namespace {

constexpr auto kDeadline = std::chrono::seconds(30);

bool isLoopbackTarget(const std::string& target) {
    return target.starts_with("127.0.0.1:") || target.starts_with("localhost:") ||
           target.starts_with("[::1]:");
}

Error firestoreError(FirestoreErrorCode code, std::string text) {
    return Error(kFirestoreErrorDomain, static_cast<int>(code), std::move(text));
}

}  // namespace

std::string firestoreFieldPath(const std::string& name) {
    static const std::regex kPlain("[A-Za-z_][A-Za-z_0-9]*");
    if (std::regex_match(name, kPlain)) return name;
    std::string out = "`";
    for (const char c : name) {
        if (c == '`' || c == '\\') out += '\\';
        out += c;
    }
    return out + "`";
}

FirestoreClient::FirestoreClient(CloudSettings settings, IdTokenProvider& tokens)
    : settings_(std::move(settings)), tokens_(tokens), impl_(std::make_shared<Impl>()) {
    if (!settings_.isConfigured() || settings_.firestoreTarget.empty()) return;
    std::shared_ptr<grpc::ChannelCredentials> credentials;
    if (settings_.firestorePlaintext && isLoopbackTarget(settings_.firestoreTarget)) {
        credentials = grpc::InsecureChannelCredentials();
    } else {
        if (settings_.firestorePlaintext)
            log("[Firestore] Plain-text channels are for loopback only; using TLS");
        credentials = grpc::SslCredentials(grpc::SslCredentialsOptions());
    }
    impl_->channel = grpc::CreateChannel(settings_.firestoreTarget, credentials);
    impl_->stub = google::firestore::v1::Firestore::NewStub(impl_->channel);
}

FirestoreClient::~FirestoreClient() = default;

std::string FirestoreClient::databaseName() const {
    return "projects/" + settings_.projectId + "/databases/(default)";
}

void FirestoreClient::setData(std::string documentPath, FirestoreFields fields, SetOptions options,
                              FirestoreCompletion completion) {
    commit(std::move(documentPath), std::move(fields), options == SetOptions::merge, Precondition::none,
           std::move(completion));
}

void FirestoreClient::createDocument(std::string documentPath, FirestoreFields fields,
                                     FirestoreCompletion completion) {
    commit(std::move(documentPath), std::move(fields), false, Precondition::mustNotExist,
           std::move(completion));
}

void FirestoreClient::updateData(std::string documentPath, FirestoreFields fields,
                                 FirestoreCompletion completion) {
    commit(std::move(documentPath), std::move(fields), true, Precondition::mustExist, std::move(completion));
}

void FirestoreClient::commit(std::string documentPath, FirestoreFields fields, bool withMask,
                             Precondition precondition, FirestoreCompletion completion) {
    namespace v1 = google::firestore::v1;
    auto done = [completion = std::move(completion)](const std::optional<Error>& error) {
        if (completion) completion(error);
    };
    if (!impl_->stub) {
        done(firestoreError(FirestoreErrorCode::notConfigured, "Cloud Firestore is not configured."));
        return;
    }

    auto request = std::make_shared<v1::CommitRequest>();
    request->set_database(databaseName());
    v1::Write* write = request->add_writes();
    v1::Document* document = write->mutable_update();
    document->set_name(databaseName() + "/documents/" + documentPath);
    for (const auto& [name, value] : fields) {
        if (value.kind == FirestoreValue::Kind::serverTimestamp) {
            auto* transform = write->add_update_transforms();
            transform->set_field_path(firestoreFieldPath(name));
            transform->set_set_to_server_value(v1::DocumentTransform::FieldTransform::REQUEST_TIME);
            continue;
        }
        (*document->mutable_fields())[name].set_string_value(value.text);
        if (withMask) write->mutable_update_mask()->add_field_paths(firestoreFieldPath(name));
    }
    // A mask that names no field still has to be sent, so that a merge of transforms only keeps the rest.
    if (withMask) write->mutable_update_mask();
    if (precondition == Precondition::mustExist) write->mutable_current_document()->set_exists(true);
    if (precondition == Precondition::mustNotExist) write->mutable_current_document()->set_exists(false);

    // The token is fetched on the main thread, then the RPC runs on the worker.
    [](FirestoreClient* self, std::shared_ptr<v1::CommitRequest> commitRequest,
       std::function<void(const std::optional<Error>&)> finish) -> QCoro::Task<void> {
        const std::weak_ptr<Impl> weakImpl = self->impl_;
        const std::string prefix = self->databaseName();
        const std::optional<std::string> token = co_await self->tokens_.freshIdToken();
        const std::shared_ptr<Impl> impl = weakImpl.lock();
        if (!impl) co_return;
        if (!token) {
            finish(firestoreError(FirestoreErrorCode::unauthenticated,
                                  "No signed-in user for Cloud Firestore."));
            co_return;
        }
        std::weak_ptr<const void> alive = impl;
        impl->queue->async([stub = impl->stub.get(), commitRequest, token = *token, prefix, alive, finish] {
            grpc::ClientContext context;
            context.set_deadline(std::chrono::system_clock::now() + kDeadline);
            context.AddMetadata("authorization", "Bearer " + token);
            context.AddMetadata("google-cloud-resource-prefix", prefix);
            context.AddMetadata("x-goog-request-params", "database=" + prefix);
            v1::CommitResponse response;
            const grpc::Status status = stub->Commit(&context, *commitRequest, &response);
            std::optional<Error> error;
            if (!status.ok()) {
                error = firestoreError(
                    static_cast<FirestoreErrorCode>(static_cast<int>(FirestoreErrorCode::rpcBase) +
                                                    static_cast<int>(status.error_code())),
                    status.error_message());
            }
            postToMainThread(alive, [finish, error] { finish(error); });
        });
    }(this, std::move(request), std::move(done));
}

}  // namespace zelvo
