#pragma once
// A secret store in memory, for tests of the code above the keychain. Thread: the test's thread.

#include "platform/cloud/SecretStore.h"

#include <map>
#include <utility>

namespace zelvo::testing {

class MemorySecretStore final : public SecretStore {
public:
    int store(const std::string& service, const std::string& account, const std::string& value) override {
        if (failStores) return -1;
        items[{service, account}] = value;
        return 0;
    }
    std::optional<std::string> lookup(const std::string& service, const std::string& account) override {
        const auto it = items.find({service, account});
        if (it == items.end()) return std::nullopt;
        return it->second;
    }
    void clear(const std::string& service) override {
        std::erase_if(items, [&service](const auto& item) { return item.first.first == service; });
    }

    std::map<std::pair<std::string, std::string>, std::string> items;
    bool failStores = false;
};

}  // namespace zelvo::testing
