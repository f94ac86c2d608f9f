#include "platform/cloud/CloudSettings.h"

#include "platform/core/Log.h"
#include "platform/core/XdgFolders.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace zelvo {
namespace {

struct TextSetting {
    const char* key;
    const char* variable;
    std::string CloudSettings::*field;
};

constexpr std::array kTextSettings{
    TextSetting{"apiKey", "ZELVO_FIREBASE_API_KEY", &CloudSettings::apiKey},
    TextSetting{"projectId", "ZELVO_FIREBASE_PROJECT_ID", &CloudSettings::projectId},
    TextSetting{"appId", "ZELVO_FIREBASE_APP_ID", &CloudSettings::appId},
    TextSetting{"oauthClientId", "ZELVO_OAUTH_CLIENT_ID", &CloudSettings::oauthClientId},
    TextSetting{"oauthClientSecret", "ZELVO_OAUTH_CLIENT_SECRET", &CloudSettings::oauthClientSecret},
    TextSetting{"identityToolkitUrl", "ZELVO_IDENTITY_TOOLKIT_URL", &CloudSettings::identityToolkitUrl},
    TextSetting{"secureTokenUrl", "ZELVO_SECURE_TOKEN_URL", &CloudSettings::secureTokenUrl},
    TextSetting{"oauthAuthorizationUrl", "ZELVO_OAUTH_AUTHORIZATION_URL",
                &CloudSettings::oauthAuthorizationUrl},
    TextSetting{"oauthTokenUrl", "ZELVO_OAUTH_TOKEN_URL", &CloudSettings::oauthTokenUrl},
    TextSetting{"firestoreTarget", "ZELVO_FIRESTORE_TARGET", &CloudSettings::firestoreTarget},
    TextSetting{"remoteConfigUrl", "ZELVO_REMOTE_CONFIG_URL", &CloudSettings::remoteConfigUrl},
    TextSetting{"analyticsToken", "ZELVO_ANALYTICS_TOKEN", &CloudSettings::analyticsToken},
    TextSetting{"analyticsUrl", "ZELVO_ANALYTICS_URL", &CloudSettings::analyticsUrl},
    TextSetting{"updateFeedUrl", "ZELVO_UPDATE_FEED_URL", &CloudSettings::updateFeedUrl},
    TextSetting{"emailLinkUrl", "ZELVO_EMAIL_LINK_URL", &CloudSettings::emailLinkUrl},
    TextSetting{"downloadPageUrl", "ZELVO_DOWNLOAD_PAGE_URL", &CloudSettings::downloadPageUrl},
    TextSetting{"keychainService", "ZELVO_KEYCHAIN_SERVICE", &CloudSettings::keychainService},
};

constexpr const char* kPlaintextKey = "firestorePlaintext";
constexpr const char* kPlaintextVariable = "ZELVO_FIRESTORE_PLAINTEXT";

bool truthy(const std::string& text) { return text == "1" || text == "true" || text == "yes"; }

nlohmann::json readFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nlohmann::json::object();
    std::ifstream in(file);
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        log("[CloudSettings] Ignoring unreadable settings file ", file.string());
        return nlohmann::json::object();
    }
    return json;
}

}  // namespace

std::filesystem::path CloudSettings::standardFile() {
    return xdgFolder(XdgFolder::config) / "zelvo" / "cloud.json";
}

CloudSettings CloudSettings::load(const std::filesystem::path& file,
                                  const std::map<std::string, std::string>& environment) {
    const nlohmann::json json = readFile(file);
    CloudSettings settings;
    for (const TextSetting& setting : kTextSettings) {
        if (const auto it = json.find(setting.key); it != json.end() && it->is_string()) {
            settings.*setting.field = it->get<std::string>();
        }
        if (const auto it = environment.find(setting.variable);
            it != environment.end() && !it->second.empty()) {
            settings.*setting.field = it->second;
        }
    }
    if (const auto it = json.find(kPlaintextKey); it != json.end() && it->is_boolean()) {
        settings.firestorePlaintext = it->get<bool>();
    }
    if (const auto it = environment.find(kPlaintextVariable);
        it != environment.end() && !it->second.empty()) {
        settings.firestorePlaintext = truthy(it->second);
    }
    return settings;
}

CloudSettings CloudSettings::fromEnvironment() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string_view::npos || !text.starts_with("ZELVO_")) continue;
        environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return load(standardFile(), environment);
}

}  // namespace zelvo
