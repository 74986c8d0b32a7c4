// The program's boxes: the warning boxes (their palette and flags, and the box that says a file of
// the program was not written and why) and the notice in the form's own colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/messagebox.h"

constexpr Palette WarningPalette = 4;
// The form's palette, which its notices share.
constexpr Palette FormPalette = 3;
constexpr std::uint16_t WarningBox = BoxWarning | BoxOk;

// The program's warning box with its message (code page 850, lines split at CR); returns the
// box's answer once the user has given it.
std::uint16_t ShowWarning(std::string_view message);

// A notice without a title, in the form's colours, with an Ok button; returns once answered.
std::uint16_t ShowNotice(std::string_view message);

// What the file was being used for when it failed: a failed transfer is told as a write's or as a
// reading's.
enum class FileAccess { Writing, Reading };

// Why a file operation failed, as the warning boxes say it: "Disco cheio", "Acesso negado",
// "VORT.OUT é um diretório", "VORT.OUT em uso por outro programa", "O diretório atual foi
// removido", ..., "Erro NNN do sistema" for anything else (code page 850).
std::string FileFailureReason(std::string_view fileName, int error, FileAccess access = FileAccess::Writing);

// A warning box of two lines: what was not written or read (code page 850), then the reason of
// the system's error number. Returns when the user has answered it.
void ShowFileFailure(std::string_view whatWasLost, std::string_view fileName, int error,
                     FileAccess access = FileAccess::Writing);
