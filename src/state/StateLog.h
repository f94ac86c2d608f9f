#pragma once
// printf-style log lines of the state objects ("[AppState] ...", "[EditorState] ..."); internal to
// this folder. Callable from any thread.

#include <cstdio>

#include "platform/core/Log.h"

namespace zelvo::state_detail {

template <class... Args>
void logf(const char* format, Args... args) {
    char line[1024];
    std::snprintf(line, sizeof line, format, args...);
    log(std::string_view(line));
}

}  // namespace zelvo::state_detail
