// Shared main of every test program: views run on Qt's offscreen platform unless the
// environment picked one (screenshot tests under Xvfb set "xcb").
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
