#include "app/QuitSignals.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <csignal>

namespace zelvo {
namespace {

TEST(QuitSignals, ATerminationSignalArrivesOnTheMainThreadAndTheOldHandlerComesBack) {
    std::vector<int> received;
    {
        QuitSignals quitSignals({SIGTERM, SIGINT});
        EXPECT_THROW(QuitSignals({SIGTERM}), Error);  // one per process
        QObject::connect(&quitSignals, &QuitSignals::received,
                         [&](int number) { received.push_back(number); });
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_TRUE(received.empty());  // never inside the handler
        for (int i = 0; i < 5 && received.size() < 2; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
    }
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    QuitSignals again({SIGTERM});  // the slot is free again
}

}  // namespace
}  // namespace zelvo
