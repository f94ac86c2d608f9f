#pragma once
// The screen service posts to the main thread and awaits worker results: its test programs need a
// Qt application, made before the first test and gone before the program's statics.

#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>

#include <memory>

namespace zelvo::test {

class ScreenTestApplication : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "zelvo_capture_screen_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};

}  // namespace zelvo::test
