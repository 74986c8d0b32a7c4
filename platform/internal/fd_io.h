// Writing to a descriptor, shared by the files, the spooler, standard output and the terminal.
// Internal to platform/.
#pragma once

#include <string_view>

namespace platform {

// Writes every byte, going on after a short write and after a signal (EINTR). Returns 0, or the
// system's error number of the write that failed; bytes before it may have been written.
int WriteAll(int fd, std::string_view bytes);

}  // namespace platform
