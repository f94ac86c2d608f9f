#include "platform/core/Error.h"

#include "platform/core/Log.h"

namespace zelvo {

Error::Error(std::string domain, int code, std::string description, std::shared_ptr<const Error> underlying)
    : domain_(std::move(domain)),
      code_(code),
      description_(std::move(description)),
      underlying_(std::move(underlying)) {}

std::string Error::descriptionWithDomain() const {
    return description_ + " [" + domain_ + " " + std::to_string(code_) + "]";
}

std::string userFacingText(const std::exception& error, const std::string& fallback) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) return own->description();
    log("[Error] Shown as \"", fallback, "\": ", error.what());
    return fallback;
}

}  // namespace zelvo
