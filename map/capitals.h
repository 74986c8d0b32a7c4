// The capitals of Brazil's 27 states (the federal capital for the Federal District), as the map
// marks them.
#pragma once

#include <span>
#include <string_view>

struct Capital {
    std::string_view name;   // UTF-8
    std::string_view state;  // the state's two letters
    double latitude;         // degrees, south negative
    double longitude;        // degrees, west negative
};

std::span<const Capital> StateCapitals();
