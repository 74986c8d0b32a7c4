// The characters of a saved 80 x 25 screen (cells of a character byte and an attribute byte),
// from a 1-based column and row, count cells long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testscreen {

inline constexpr int SavedColumns = 80;
inline constexpr int SavedRows = 25;
inline constexpr std::size_t SavedScreenBytes = SavedColumns * SavedRows * 2;

inline std::string SavedScreenText(const std::uint8_t* cells, int column, int row, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s.push_back(
            static_cast<char>(cells[static_cast<std::size_t>(((row - 1) * SavedColumns + column - 1 + i) * 2)]));
    return s;
}

inline std::uint8_t SavedScreenAttr(const std::uint8_t* cells, int column, int row) {
    return cells[static_cast<std::size_t>(((row - 1) * SavedColumns + column - 1) * 2 + 1)];
}

}  // namespace testscreen
