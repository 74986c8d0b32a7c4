// The program's warning boxes: their palette and flags, and the box that says a file of the
// program was not written and why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/messagebox.h"

constexpr Palette WarningPalette = 4;
constexpr std::uint16_t WarningBox = BoxWarning | BoxOk;

// The program's warning box with its message (code page 850, lines split at CR); returns the
// box's answer once the user has given it.
std::uint16_t ShowWarning(std::string_view message);

// Why a file operation failed, as the warning boxes say it: "Disco cheio", "Acesso negado",
// "VORT.OUT é um diretório", "VORT.OUT em uso por outro programa", "O diretório atual foi
// removido", ..., "Erro NNN do sistema" for anything else (code page 850).
std::string FileFailureReason(std::string_view fileName, int error);

// A warning box of two lines: what was not written (code page 850), then the reason of the
// system's error number. Returns when the user has answered it.
void ShowFileFailure(std::string_view whatWasLost, std::string_view fileName, int error);
