#pragma once
// Numbers in the export's log lines with a fixed count of decimals ("12.30"). Any thread.

#include <cstdio>
#include <string>

namespace zelvo {

inline std::string fixedDecimals(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace zelvo
