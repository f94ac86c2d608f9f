#pragma once
// A store of small text secrets, one item per (service, account), grouped by service so that a
// whole service can be removed at once. Thread: the caller's; calls block briefly.

#include <optional>
#include <string>

namespace zelvo {

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Replaces any earlier value. Returns 0 on success, otherwise a negative status code.
    virtual int store(const std::string& service, const std::string& account, const std::string& value) = 0;
    // Nothing when there is no item, it cannot be read or the store is unavailable.
    virtual std::optional<std::string> lookup(const std::string& service, const std::string& account) = 0;
    // Removes every item of `service`; reports nothing.
    virtual void clear(const std::string& service) = 0;
};

}  // namespace zelvo
