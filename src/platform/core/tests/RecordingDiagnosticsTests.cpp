#include "platform/core/RecordingDiagnostics.h"

#include "TempFolder.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(RecordingDiagnostics, ReadsTheFlagOnceAndKeepsIt) {
    testing::TempFolder folder;
    UserDefaults defaults(folder / "zelvo.conf");

    const RecordingDiagnostics absent(defaults);
    EXPECT_FALSE(absent.isEnabled());

    defaults.setBool("zelvoDiagnostics", true);
    const RecordingDiagnostics on(defaults);
    EXPECT_TRUE(on.isEnabled());
    EXPECT_FALSE(absent.isEnabled());  // a change waits for the next launch

    defaults.setBool("zelvoDiagnostics", false);
    EXPECT_TRUE(on.isEnabled());
    defaults.setString("zelvoDiagnostics", "true");
    EXPECT_FALSE(RecordingDiagnostics(defaults).isEnabled());
}

}  // namespace
}  // namespace zelvo
