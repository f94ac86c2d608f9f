#pragma once
// The system's own errors: a domain ("Zelvo.ExportError"), a code, the user-facing description
// and, optionally, the error underneath. Thrown and caught on the main thread and in coroutines;
// across threads and C callbacks they travel as values.

#include <exception>
#include <memory>
#include <string>

namespace zelvo {

class Error : public std::exception {
public:
    Error(std::string domain, int code, std::string description,
          std::shared_ptr<const Error> underlying = nullptr);

    const std::string& domain() const { return domain_; }
    int code() const { return code_; }
    const std::string& description() const { return description_; }
    const std::shared_ptr<const Error>& underlying() const { return underlying_; }

    // "description [domain code]", the form the failure texts quote.
    std::string descriptionWithDomain() const;
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string domain_;
    int code_;
    std::string description_;
    std::shared_ptr<const Error> underlying_;
};

// The text a person may read: the system's own description, or `fallback` for anything else (whose
// own text, such as "std::exception", means nothing to a user and goes to the log only).
std::string userFacingText(const std::exception& error, const std::string& fallback);

}  // namespace zelvo
