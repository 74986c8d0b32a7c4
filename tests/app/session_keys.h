// The keys of a scripted session on the memory machine, shared by the program's tests and its
// benchmarks.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/memory/memory.h"
#include "tests/common/keys.h"

namespace apptest {

using namespace testkeys;

// One observation through the menu: Novo, the two positions each ended by Enter, then the
// eight digits of the date, which end the date field by themselves.
inline void PushObservation(std::string_view latitude, std::string_view longitude, std::string_view date) {
    platform::memory::PushKey(AltN);
    platform::memory::PushText(latitude);
    platform::memory::PushKey(Enter);
    platform::memory::PushText(longitude);
    platform::memory::PushKey(Enter);
    platform::memory::PushText(date);
}

}  // namespace apptest
