// The whole batch run on a file, its standard output and standard error caught, for the batch's
// tests.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "batch/batch.h"

namespace batchtest {

struct BatchRun {
    int status = 0;
    std::string out, err;
};

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the batch on a file with its standard output and standard error caught in files beside
// `caught` (the input's own path when empty).
inline BatchRun RunOn(const std::filesystem::path& input, const BatchSettings& settings,
                      const std::filesystem::path& caught = {}) {
    const std::string base = caught.empty() ? input.string() : caught.string();
    const std::filesystem::path out = base + ".out", err = base + ".err";
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    BatchRun run;
    run.status = RunBatch(input.string(), settings);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    for (const int fd : {savedOut, savedErr, outFd, errFd}) ::close(fd);
    run.out = FileText(out);
    run.err = FileText(err);
    return run;
}

}  // namespace batchtest
