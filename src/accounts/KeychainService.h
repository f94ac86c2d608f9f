#pragma once
// A string store on the desktop's Secret Service: one item per key, all under one service name.
// Thread: main thread (calls block briefly on D-Bus).

#include "platform/cloud/SecretStore.h"
#include "platform/core/Error.h"

#include <optional>
#include <string>

namespace zelvo {

inline constexpr const char* kKeychainErrorDomain = "Zelvo.KeychainError";

// `unhandled` with the status of the failing call: "Keychain error: -1".
Error keychainError(int status);

class KeychainService {
public:
    // Used when no service name is configured.
    static constexpr const char* kFallbackService = "com.tarnwick";

    // `service` empty means kFallbackService.
    KeychainService(SecretStore& store, std::string service);

    const std::string& service() const { return service_; }

    // Replaces any earlier value; throws the keychain error when the store refuses.
    void set(const std::string& value, const std::string& key);
    std::optional<std::string> get(const std::string& key) const;
    // Removes every item of this service; never fails.
    void deleteAll();

private:
    SecretStore& store_;
    std::string service_;
};

}  // namespace zelvo
