#include "FirestoreService.h"

#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/time_util.h>

#include <fstream>
#include <iostream>

namespace zelvo::testcloud {

namespace v1 = google::firestore::v1;

FirestoreService::FirestoreService(TestCloud& cloud) : cloud_(cloud) { load(); }

void FirestoreService::load() {
    std::ifstream in(cloud_.dataDir / "documents.json");
    if (!in) return;
    const nlohmann::json all = nlohmann::json::parse(in, nullptr, false);
    if (!all.is_object()) return;
    for (const auto& [name, document] : all.items()) {
        v1::Document parsed;
        if (google::protobuf::util::JsonStringToMessage(document.dump(), &parsed).ok())
            documents_[name] = parsed;
    }
}

void FirestoreService::save() {
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [name, document] : documents_) {
        std::string text;
        (void)google::protobuf::util::MessageToJsonString(document, &text);
        all[name] = nlohmann::json::parse(text);
    }
    const auto file = cloud_.dataDir / "documents.json";
    const auto temporary = cloud_.dataDir / "documents.json.tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << all.dump(2) << '\n';
    }
    std::filesystem::rename(temporary, file);
}

grpc::Status FirestoreService::authorize(grpc::ServerContext* context, const std::string& documentName) {
    const auto header = context->client_metadata().find("authorization");
    if (header == context->client_metadata().end()) {
        return {grpc::StatusCode::UNAUTHENTICATED, "Missing or invalid authentication."};
    }
    const std::string value(header->second.data(), header->second.size());
    if (!value.starts_with("Bearer "))
        return {grpc::StatusCode::UNAUTHENTICATED, "Missing or invalid authentication."};
    const auto uid = cloud_.uidForIdToken(value.substr(7));
    if (!uid) return {grpc::StatusCode::UNAUTHENTICATED, "Missing or invalid authentication."};
    const std::string prefix = "projects/" + cloud_.projectId + "/databases/(default)/documents/";
    if (documentName != prefix + "users/" + *uid) {
        return {grpc::StatusCode::PERMISSION_DENIED, "Missing or insufficient permissions."};
    }
    return grpc::Status::OK;
}

grpc::Status FirestoreService::GetDocument(grpc::ServerContext* context,
                                           const v1::GetDocumentRequest* request, v1::Document* response) {
    const std::lock_guard lock(cloud_.mutex);
    if (grpc::Status status = authorize(context, request->name()); !status.ok()) return status;
    const auto it = documents_.find(request->name());
    if (it == documents_.end()) return {grpc::StatusCode::NOT_FOUND, "Document not found."};
    *response = it->second;
    return grpc::Status::OK;
}

grpc::Status FirestoreService::Commit(grpc::ServerContext* context, const v1::CommitRequest* request,
                                      v1::CommitResponse* response) {
    const std::lock_guard lock(cloud_.mutex);
    // Checked as a whole first: a commit applies all of its writes or none.
    for (const v1::Write& write : request->writes()) {
        if (!write.has_update()) return {grpc::StatusCode::UNIMPLEMENTED, "Only updates are supported."};
        const std::string& name = write.update().name();
        if (grpc::Status status = authorize(context, name); !status.ok()) return status;
        const bool exists = documents_.contains(name);
        if (write.has_current_document() && write.current_document().has_exists()) {
            if (write.current_document().exists() && !exists) {
                return {grpc::StatusCode::NOT_FOUND, "No document to update: " + name};
            }
            if (!write.current_document().exists() && exists) {
                return {grpc::StatusCode::ALREADY_EXISTS, "Document already exists: " + name};
            }
        }
    }
    const auto now = google::protobuf::util::TimeUtil::GetCurrentTime();
    for (const v1::Write& write : request->writes()) {
        const std::string& name = write.update().name();
        const bool created = !documents_.contains(name);
        v1::Document& document = documents_[name];
        document.set_name(name);
        if (write.has_update_mask()) {
            for (const std::string& path : write.update_mask().field_paths()) {
                const auto field = write.update().fields().find(path);
                if (field == write.update().fields().end()) {
                    document.mutable_fields()->erase(path);
                } else {
                    (*document.mutable_fields())[path] = field->second;
                }
            }
        } else {
            *document.mutable_fields() = write.update().fields();
        }
        for (const auto& transform : write.update_transforms()) {
            if (transform.set_to_server_value() == v1::DocumentTransform::FieldTransform::REQUEST_TIME) {
                *(*document.mutable_fields())[transform.field_path()].mutable_timestamp_value() = now;
            }
        }
        if (created) *document.mutable_create_time() = now;
        *document.mutable_update_time() = now;
        *response->add_write_results()->mutable_update_time() = now;
        std::cout << "[cloud-test-server] Firestore wrote " << name << std::endl;
    }
    *response->mutable_commit_time() = now;
    save();
    return grpc::Status::OK;
}

}  // namespace zelvo::testcloud
