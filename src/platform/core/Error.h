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

}  // namespace zelvo
