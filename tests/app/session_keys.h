// The keys of a scripted session on the memory machine, shared by the program's tests and its
// benchmarks.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/memory/memory.h"

namespace apptest {

constexpr std::uint16_t Enter = 13;
constexpr std::uint16_t Esc = 27;
constexpr std::uint16_t Tab = 9;
constexpr std::uint16_t CtrlX = 24;
constexpr std::uint16_t Up = 256 + 0x48;
constexpr std::uint16_t Down = 256 + 0x50;
constexpr std::uint16_t F1 = 256 + 0x3B;
constexpr std::uint16_t AltN = 256 + 0x31;
constexpr std::uint16_t AltA = 256 + 0x1E;
constexpr std::uint16_t AltI = 256 + 0x17;
constexpr std::uint16_t AltS = 256 + 0x1F;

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
