#pragma once
// Small helpers shared by the model's tests.

#include <string>

#include "model/Coding.h"

namespace zelvo::testing {

// The description of the decoding error `body` throws, or "no error".
template <class F>
std::string decodeFailure(F&& body) {
    try {
        body();
    } catch (const DecodingError& e) {
        return e.description();
    }
    return "no error";
}

template <class T>
T roundTrip(const T& value) {
    return decodeText<T>(encodePretty(value));
}

}  // namespace zelvo::testing
