// The data files as the commands read them: never waited on, refused unless regular files of a
// sane size, a cut last line refused, coefficients beyond the Earth's field refused; and the one
// message that tells each.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/datafiles.h"
#include "core/igrf.h"
#include "platform/cp850.h"
#include "platform/platform.h"
#include "tests/common/temp_folder.h"

namespace {

std::string Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

TEST(DataFiles, WhatIsNoDataFileIsRefusedWithoutWaiting) {
    testfiles::TemporaryFolder folder("datafiles");
    const std::string fifo = (folder / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = (folder / "zero").string();
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    std::filesystem::create_directory(folder / "folder");
    std::filesystem::resize_file(Write(folder / "big", "x"), DataFileLimit + 1);
    struct Case {
        std::string path;
        int error;
        std::size_t line;
    };
    const Case cases[] = {
        {fifo, platform::NotRegularFile, 0},  // a pipe no one writes: opened, it would wait for ever
        {zero, platform::NotRegularFile, 0},  // endless
        {(folder / "folder").string(), EISDIR, 0},
        {(folder / "big").string(), EFBIG, 0},
        {(folder / "none").string(), ENOENT, 0},
        {Write(folder / "cut", "# a file\n1 2 3\n-0"), 0, 3},  // its last number cut, without its line end
    };
    for (const Case& c : cases) {
        std::string text;
        DataFileFault fault;
        EXPECT_FALSE(ReadDataFile(c.path, text, fault)) << c.path;
        EXPECT_EQ(fault.path, c.path);
        EXPECT_EQ(fault.error, c.error) << c.path;
        EXPECT_EQ(fault.line, c.line) << c.path;
    }
    std::string text;
    DataFileFault fault;
    EXPECT_TRUE(ReadDataFile(Write(folder / "good", "a\r\nb\n"), text, fault));
    EXPECT_EQ(text, "a\r\nb\n");
}

TEST(DataFiles, OneMessageNamesTheFileAndWhy) {
    EXPECT_EQ(DataFileMessage({"/x/IGRF14.shc", ENOENT, 0}, "coeficientes"),
              "/x/IGRF14.shc: Arquivo ou diretório não encontrado"_cp850);
    EXPECT_EQ(DataFileMessage({"/x/IGRF14.shc", 0, 12}, "coeficientes"),
              "/x/IGRF14.shc: linha 12: não é um arquivo de coeficientes"_cp850);
    EXPECT_EQ(DataFileMessage({"/x/outline.dat", platform::NotRegularFile, 0}, "contorno"),
              "/x/outline.dat: não é um arquivo comum"_cp850);
    EXPECT_EQ(DataFileMessage({"/x/outline.dat", EFBIG, 0}, "contorno"),
              "/x/outline.dat: grande demais (mais de 1 MB)");
}

TEST(DataFiles, CoefficientsBeyondTheEarthsFieldAreRefused) {
    // The shipped file with one coefficient made 1e300, and one cut inside its last number.
    const std::string shipped = VORT_SOURCE_DATA "/IGRF14.shc";
    std::string text;
    DataFileFault read;
    ASSERT_TRUE(ReadDataFile(shipped, text, read));
    testfiles::TemporaryFolder folder("datafiles");
    const std::size_t g10 = text.find("\n 1   0 ");
    ASSERT_NE(g10, std::string::npos);
    std::string huge = text;
    const std::size_t value = huge.find_first_not_of(' ', g10 + 8);
    huge.replace(value, huge.find(' ', value) - value, "1e300");
    const IgrfLoad load = LoadIgrf(Write(folder / "huge.shc", huge));
    EXPECT_EQ(load.error, 0);
    EXPECT_EQ(load.line, static_cast<std::size_t>(
                             std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(g10 + 1), '\n')) +
                             1);
    const IgrfLoad cut = LoadIgrf(Write(folder / "cut.shc", text.substr(0, text.size() - 3)));  // "-0.5\n" to "-0"
    EXPECT_EQ(cut.error, 0);
    EXPECT_EQ(cut.line, static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
}

}  // namespace
