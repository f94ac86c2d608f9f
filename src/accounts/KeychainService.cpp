#include "accounts/KeychainService.h"

namespace zelvo {

Error keychainError(int status) {
    return Error(kKeychainErrorDomain, 1, "Keychain error: " + std::to_string(status));
}

KeychainService::KeychainService(SecretStore& store, std::string service)
    : store_(store), service_(service.empty() ? kFallbackService : std::move(service)) {}

void KeychainService::set(const std::string& value, const std::string& key) {
    if (const int status = store_.store(service_, key, value); status != 0) throw keychainError(status);
}

std::optional<std::string> KeychainService::get(const std::string& key) const {
    return store_.lookup(service_, key);
}

void KeychainService::deleteAll() { store_.clear(service_); }

}  // namespace zelvo
