#include "platform/core/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zelvo {
namespace {

TEST(Error, DescribesItselfWithDomainAndCode) {
    const Error error("Zelvo.ExportError", 1, "Duration is zero.");
    EXPECT_EQ(error.domain(), "Zelvo.ExportError");
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(error.description(), "Duration is zero.");
    EXPECT_EQ(error.descriptionWithDomain(), "Duration is zero. [Zelvo.ExportError 1]");
    EXPECT_STREQ(error.what(), "Duration is zero.");
    EXPECT_EQ(error.underlying(), nullptr);
    EXPECT_EQ(Error("D", -5, "").descriptionWithDomain(), " [D -5]");
}

TEST(Error, CarriesItsUnderlyingErrorThroughThrowAndCopy) {
    auto cause = std::make_shared<const Error>("Posix", 28, "No space left on device");
    try {
        throw Error("Zelvo.ExportError", 3, "The movie could not be written.", cause);
    } catch (const std::exception& thrown) {
        const auto* error = dynamic_cast<const Error*>(&thrown);
        ASSERT_NE(error, nullptr);
        const Error copy = *error;
        ASSERT_NE(copy.underlying(), nullptr);
        EXPECT_EQ(copy.underlying()->code(), 28);
        EXPECT_EQ(copy.underlying()->descriptionWithDomain(), "No space left on device [Posix 28]");
        EXPECT_EQ(copy.underlying(), cause);
    }
}

TEST(Error, APersonReadsTheSystemsOwnWordsNeverABareExceptionText) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::string shown;
    };
    const std::string fallback = "The recording couldn't be started.";
    const Case cases[] = {
        {"own error", std::make_exception_ptr(Error("Zelvo.MediaError", 6, "The movie is damaged.")),
         "The movie is damaged."},
        {"library error", std::make_exception_ptr(std::runtime_error("moov atom not found")), fallback},
        {"bare exception", std::make_exception_ptr(std::exception()), fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(userFacingText(e, fallback), c.shown);
        }
    }
}

}  // namespace
}  // namespace zelvo
