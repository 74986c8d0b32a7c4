// Key codes as the program reads them: a character below 256, 256 + the PC scan code for a key
// without one. Shared by every test that scripts keys.
#pragma once

#include <cstdint>

namespace testkeys {

inline constexpr std::uint16_t Backspace = 8;
inline constexpr std::uint16_t Tab = 9;
inline constexpr std::uint16_t Enter = 13;
inline constexpr std::uint16_t CtrlX = 24;
inline constexpr std::uint16_t CtrlZ = 26;
inline constexpr std::uint16_t Esc = 27;
inline constexpr std::uint16_t F1 = 256 + 0x3B;
inline constexpr std::uint16_t Home = 256 + 0x47;
inline constexpr std::uint16_t Up = 256 + 0x48;
inline constexpr std::uint16_t PgUp = 256 + 0x49;
inline constexpr std::uint16_t Left = 256 + 0x4B;
inline constexpr std::uint16_t Right = 256 + 0x4D;
inline constexpr std::uint16_t End = 256 + 0x4F;
inline constexpr std::uint16_t Down = 256 + 0x50;
inline constexpr std::uint16_t PgDn = 256 + 0x51;
inline constexpr std::uint16_t Ins = 256 + 0x52;
inline constexpr std::uint16_t Del = 256 + 0x53;
inline constexpr std::uint16_t AltI = 256 + 0x17;
inline constexpr std::uint16_t AltA = 256 + 0x1E;
inline constexpr std::uint16_t AltS = 256 + 0x1F;
inline constexpr std::uint16_t AltZ = 256 + 0x2C;
inline constexpr std::uint16_t AltN = 256 + 0x31;

}  // namespace testkeys
