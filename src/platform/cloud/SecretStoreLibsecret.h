#pragma once
// The desktop's Secret Service (gnome-keyring, KWallet) through libsecret, in the default
// collection, with the attributes "service" and "account". Thread: any; calls block on D-Bus.

#include "platform/cloud/SecretStore.h"

namespace zelvo {

class SecretStoreLibsecret final : public SecretStore {
public:
    // Status codes of store(): a failure of the Secret Service, or no service on the session bus.
    static constexpr int kStoreFailed = -1;

    int store(const std::string& service, const std::string& account, const std::string& value) override;
    std::optional<std::string> lookup(const std::string& service, const std::string& account) override;
    void clear(const std::string& service) override;
};

}  // namespace zelvo
