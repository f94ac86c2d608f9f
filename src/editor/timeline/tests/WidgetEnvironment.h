#pragma once
// One QApplication for a whole widget test program (the shared test main has chosen the platform).

#include <memory>

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace zelvo::testing {

class WidgetEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "zelvo_timeline_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

}  // namespace zelvo::testing
