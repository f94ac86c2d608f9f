#include "platform/core/InnerParallelism.h"

namespace zelvo {

namespace {
thread_local bool innerParallelismOff = false;
}  // namespace

bool InnerParallelism::allowed() { return !innerParallelismOff; }

InnerParallelism::Off::Off() : previous_(innerParallelismOff) { innerParallelismOff = true; }

InnerParallelism::Off::~Off() { innerParallelismOff = previous_; }

}  // namespace zelvo
