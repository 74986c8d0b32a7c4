/*
 * Words the program's messages and shows them in boxes. ShowFileFailure joins what was lost to the
 * reason chosen by FileFailureReason and passes both to ShowWarning as one message.
 */
#include "app/warning.h"

#include <cerrno>

#include "platform/cp850.h"
#include "platform/platform.h"

std::string FileFailureReason(std::string_view fileName, int error, FileAccess access) {
    switch (error) {
        case EISDIR: return std::string(fileName) + std::string(" é um diretório"_cp850);
        case platform::NotRegularFile: return std::string(fileName) + std::string(" não é um arquivo comum"_cp850);
        case ESTALE: return std::string(fileName) + std::string(" foi trocado por outro arquivo"_cp850);
        case EWOULDBLOCK: return std::string(fileName) + std::string(" em uso por outro programa"_cp850);
        case ENOENT:
            // Only a removed current folder gets this text; any other ENOENT goes on to the
            // general wording below.
            if (platform::FolderRemoved(fileName)) return std::string("O diretório atual foi removido"_cp850);
            break;
        default: break;
    }
    // The access matters only here: the cases above read the same for a reading and a writing.
    return access == FileAccess::Reading ? platform::ReadErrorText(error) : platform::SystemErrorText(error);
}

std::uint16_t ShowWarning(std::string_view message) { return ShowMessageBox(WarningBox, WarningPalette, message); }

std::uint16_t ShowNotice(std::string_view message) { return ShowMessageBox(BoxOk, FormPalette, message); }

void ShowFileFailure(std::string_view whatWasLost, std::string_view fileName, int error, FileAccess access) {
    std::string message(whatWasLost);
    message += '\r';
    message += FileFailureReason(fileName, error, access);
    ShowWarning(message);
}
