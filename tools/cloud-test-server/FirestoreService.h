#pragma once
// Cloud Firestore's Commit and GetDocument over gRPC, with the documents kept in a JSON file and
// the rule that a signed-in user may touch only "users/<own uid>". Thread: gRPC's (one lock).

#include "TestCloud.h"

#include "google/firestore/v1/firestore.grpc.pb.h"

#include <map>

namespace zelvo::testcloud {

class FirestoreService final : public google::firestore::v1::Firestore::Service {
public:
    explicit FirestoreService(TestCloud& cloud);

    grpc::Status GetDocument(grpc::ServerContext* context,
                             const google::firestore::v1::GetDocumentRequest* request,
                             google::firestore::v1::Document* response) override;
    grpc::Status Commit(grpc::ServerContext* context, const google::firestore::v1::CommitRequest* request,
                        google::firestore::v1::CommitResponse* response) override;

private:
    grpc::Status authorize(grpc::ServerContext* context, const std::string& documentName);
    void load();
    void save();

    TestCloud& cloud_;
    std::map<std::string, google::firestore::v1::Document> documents_;
};

}  // namespace zelvo::testcloud
