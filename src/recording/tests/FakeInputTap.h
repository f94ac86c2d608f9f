#pragma once
// A desktop input tap that reports nothing by itself: the test calls the callbacks it was opened
// with, and counts its stops. Thread: the test's.

#include "platform/input/InputTap.h"

namespace zelvo::test {

class FakeInputTap final : public InputTap {
public:
    explicit FakeInputTap(int* stops) : stops_(stops) {}
    void stop() override { ++*stops_; }

private:
    int* stops_;
};

}  // namespace zelvo::test
