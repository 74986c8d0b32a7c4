// The system's error numbers in the words the program's messages use.
#include <cerrno>
#include <string>

#include "platform/cp850.h"
#include "platform/platform.h"

namespace platform {

// The texts are converted to code page 850, so a caller that needs UTF-8 must convert them back.
std::string SystemErrorText(int error) {
    switch (error) {
        // A user's used-up quota reads as a full disk, since either way there is no room left to
        // write.
        case ENOSPC:
        case EDQUOT: return std::string("Disco cheio"_cp850);
        case EACCES:
        case EPERM: return std::string("Acesso negado"_cp850);
        case EROFS: return std::string("Disco protegido contra gravação"_cp850);
        // Worded for writing; a caller whose reading failed should use ReadErrorText.
        case EIO: return std::string("Erro de gravação no disco"_cp850);
        // A write past the process's size limit returns this error only while SIGXFSZ is ignored,
        // as GuardCommand arranges; otherwise the signal ends the program.
        case EFBIG: return std::string("Limite de tamanho de arquivo excedido"_cp850);
        case ENOENT: return std::string("Arquivo ou diretório não encontrado"_cp850);
        // A lock held too long, or a file another program is running or leasing.
        case EWOULDBLOCK:
        case ETXTBSY: return std::string("Arquivo em uso por outro programa"_cp850);
        case EBUSY: return std::string("Arquivo ou dispositivo ocupado"_cp850);
        case EISDIR: return std::string("É um diretório"_cp850);
        case ENOTDIR: return std::string("Parte do caminho não é um diretório"_cp850);
        case ENAMETOOLONG: return std::string("Nome de arquivo longo demais"_cp850);
        case ELOOP: return std::string("Excesso de links simbólicos"_cp850);
        // The first is the process's own limit, the second the whole system's.
        case EMFILE:
        case ENFILE: return std::string("Arquivos abertos demais"_cp850);
        case ENOMEM: return std::string("Memória insuficiente"_cp850);
        case EEXIST: return std::string("Arquivo já existe"_cp850);
        case ESTALE: return std::string("Arquivo trocado ou indisponível"_cp850);
        case ENXIO:
        case ENODEV: return std::string("Dispositivo ausente"_cp850);
        case EPIPE: return std::string("Canal fechado pelo leitor"_cp850);
        // A standard stream the program was started with closed.
        case EBADF: return std::string("Descritor de arquivo inválido (fechado)"_cp850);
        // Keeps the number so that an unlisted error can still be looked up: 95 gives "Erro 95 do
        // sistema".
        default: return "Erro " + std::to_string(error) + " do sistema";
    }
}

std::string ReadErrorText(int error) {
    // EIO alone has a wording that depends on the direction; the other errors share one text.
    if (error == EIO) return std::string("Erro de leitura do disco"_cp850);
    return SystemErrorText(error);
}

}  // namespace platform
