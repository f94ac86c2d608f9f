#include "platform/cloud/SecretStoreLibsecret.h"

#include "platform/core/Log.h"

#include <libsecret/secret.h>

#include <memory>

namespace zelvo {
namespace {

const SecretSchema* schema() {
    // Items are told apart by attributes only; the schema name keeps other programs' items out.
    static const SecretSchema kSchema = {"org.zelvo.Session",
                                         SECRET_SCHEMA_NONE,
                                         {
                                             {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                             {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                             {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         },
                                         0,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr};
    return &kSchema;
}

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct SecretFree {
    void operator()(gchar* p) const { secret_password_free(p); }
};
using SecretPtr = std::unique_ptr<gchar, SecretFree>;

}  // namespace

int SecretStoreLibsecret::store(const std::string& service, const std::string& account,
                                const std::string& value) {
    GError* raw = nullptr;
    const std::string label = service + " " + account;
    const gboolean ok =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                   &raw, "service", service.c_str(), "account", account.c_str(), nullptr);
    const GErrorPtr error(raw);
    if (!ok || error) {
        // The message names the failing call, never the value.
        log("[Keychain] Storing an item failed: ", error ? error->message : "unknown error");
        return kStoreFailed;
    }
    return 0;
}

std::optional<std::string> SecretStoreLibsecret::lookup(const std::string& service,
                                                        const std::string& account) {
    GError* raw = nullptr;
    const SecretPtr secret(secret_password_lookup_sync(schema(), nullptr, &raw, "service", service.c_str(),
                                                       "account", account.c_str(), nullptr));
    const GErrorPtr error(raw);
    if (error || !secret) return std::nullopt;
    return std::string(secret.get());
}

void SecretStoreLibsecret::clear(const std::string& service) {
    GError* raw = nullptr;
    secret_password_clear_sync(schema(), nullptr, &raw, "service", service.c_str(), nullptr);
    const GErrorPtr error(raw);
}

}  // namespace zelvo
