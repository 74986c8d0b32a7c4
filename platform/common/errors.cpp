// The system's error numbers in the words the program's messages use.
#include <cerrno>
#include <string>

#include "platform/cp850.h"
#include "platform/platform.h"

namespace platform {

std::string SystemErrorText(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return std::string("Disco cheio"_cp850);
        case EACCES:
        case EPERM: return std::string("Acesso negado"_cp850);
        case EROFS: return std::string("Disco protegido contra gravação"_cp850);
        case EIO: return std::string("Erro de gravação no disco"_cp850);
        case EFBIG: return std::string("Limite de tamanho de arquivo excedido"_cp850);
        case ENOENT: return std::string("Arquivo inexistente"_cp850);
        case EISDIR: return std::string("É um diretório"_cp850);
        case EPIPE: return std::string("Canal fechado pelo leitor"_cp850);
        default: return "Erro " + std::to_string(error) + " do sistema";
    }
}

}  // namespace platform
