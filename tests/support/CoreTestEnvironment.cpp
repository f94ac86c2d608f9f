// For test programs whose flows await workers: one QCoreApplication for the whole run, so results
// posted to the main thread arrive while a test turns the event loop. Listed among a test
// program's sources, since nothing refers to it by name.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "zelvo_tests";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kCore = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

}  // namespace
