// Starting other programs, shared by running a program and the print spooler. Internal to
// platform/.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// Spawns path with arguments; with a name holding no "/", PATH is searched. The child gets the
// given descriptors as its standard input and output (or keeps ours when -1).
// With ownGroup the child leads a process group of its own, so that it and its children can be
// stopped together.
int Spawn(const std::string& path, const std::vector<std::string>& arguments, int in, int out, int err, pid_t& pid,
          bool ownGroup = false);

}  // namespace platform
