#pragma once
// Integration tests need the display and sound server that scripts/test starts. Run by hand without
// them, such a test is skipped; under scripts/test (ZELVO_REQUIRE_INTEGRATION=1) it fails instead, so
// a broken harness can never pass as skipped.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zelvo::test {

inline bool integrationRequired() {
    const char* flag = std::getenv("ZELVO_REQUIRE_INTEGRATION");
    return flag != nullptr && std::string(flag) == "1";
}

}  // namespace zelvo::test

#define ZELVO_REQUIRE_ENV(name)                                                     \
    do {                                                                            \
        if (std::getenv(name) == nullptr || *std::getenv(name) == '\0') {           \
            if (::zelvo::test::integrationRequired()) FAIL() << name " is not set"; \
            GTEST_SKIP() << name " is not set; run the tests through scripts/test"; \
        }                                                                           \
    } while (0)
