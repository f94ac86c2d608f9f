#include "platform/core/Error.h"

namespace zelvo {

Error::Error(std::string domain, int code, std::string description, std::shared_ptr<const Error> underlying)
    : domain_(std::move(domain)),
      code_(code),
      description_(std::move(description)),
      underlying_(std::move(underlying)) {}

std::string Error::descriptionWithDomain() const {
    return description_ + " [" + domain_ + " " + std::to_string(code_) + "]";
}

}  // namespace zelvo
