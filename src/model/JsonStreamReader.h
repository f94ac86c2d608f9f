#pragma once
// Parses a document while handing the elements of its large arrays (the recorded event lists) to
// their readers one at a time, so that those arrays are never held as JSON values. Plain function,
// usable on any thread.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/Coding.h"

namespace zelvo {

struct StreamedArray {
    std::vector<std::string> path;  // keys from the root to the array
    std::function<void()> begin;    // the array starts (again, if the key repeats)
    std::function<void(const Json& element)> element;
};

// The document with every streamed array left empty; errors of an element carry its full path.
// Text that is no JSON is corrupted data at the root.
Json parseJsonStreaming(std::string_view text, std::span<const StreamedArray> arrays);

}  // namespace zelvo
