// The batch on files as LibreOffice Calc under pt_BR, GPSBabel and GDAL write them (made by
// tests/batch/files/make.sh and kept): each read in its own character set, its columns found by
// their names, the carried columns passed on as they came, and the notes that say what the
// batch assumed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/batchencoding.h"
#include "platform/cp850.h"
#include "tests/batch/batch_run.h"
#include "tests/common/temp_folder.h"

namespace batchtest {
namespace {

const std::filesystem::path Files = VORT_BATCH_FILES;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// What follows the carried columns of an output line: from its latitude on.
std::string FromLatitude(const std::string& line, std::size_t carried) {
    std::size_t at = 0;
    for (std::size_t k = 0; k <= carried; ++k) at = line.find(';', at) + 1;
    return line.substr(at);
}

class BatchFiles : public ::testing::Test {
  protected:
    BatchRun Run(const char* file, const BatchSettings& settings) {
        return RunOn(Files / file, settings, folder_.path() / file);
    }
    testfiles::TemporaryFolder folder_{"vort-batch-files"};
};

BatchSettings Settings(bool decimal, ModelChoice::Kind model) {
    BatchSettings settings;
    settings.decimal = decimal;
    settings.model.kind = model;
    return settings;
}

// Calc's export as it comes (Windows-1252, "," between fields) and the UTF-8 one (";", two-digit
// years) of the same sheet give the same output, the names byte for byte as typed, en dash and
// curly quotes too; each says on standard error what it assumed.
TEST_F(BatchFiles, CalcsExportsInWindows1252AndUtf8GiveTheSameLines) {
    const BatchSettings settings = Settings(true, ModelChoice::Igrf);
    const BatchRun windows = Run("calc-ptbr-cp1252.csv", settings);
    const BatchRun utf8 = Run("calc-ptbr-utf8.csv", settings);
    EXPECT_EQ(windows.status, 0) << windows.err;
    EXPECT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_EQ(windows.out, utf8.out);
    const auto lines = Lines(windows.out);
    ASSERT_EQ(lines.size(), 5u) << windows.out;
    EXPECT_TRUE(lines[0].starts_with("linha;nome;latitude;longitude;latitude (graus);longitude (graus);data;"));
    EXPECT_TRUE(
        lines[1].starts_with("2;\"São Paulo; Praça da Sé\";-23°33'01\";-46°38'02\";-23.550300;-46.633900;15/03/1996;"))
        << lines[1];
    EXPECT_TRUE(lines[3].starts_with("4;Manaus – Teatro Amazonas;-3°07'49\";-60°01'24\";-3.130300;-60.023400;"))
        << lines[3];
    EXPECT_TRUE(lines[4].starts_with("5;“Brasília” ‘Eixo’;-15°47'38\";-47°52'58\";-15.793900;-47.882800;14/09/2025;"))
        << lines[4];
    EXPECT_EQ(windows.err, "vort: a entrada não é UTF-8: lida como Windows-1252; use --encoding para outra\n");
    EXPECT_EQ(utf8.err,
              "vort: 4 datas com o ano em dois dígitos: 3 lida(s) como 19xx (30 a 99 são 1930 a 1999), 1 "
              "lida(s) como 20xx (00 a 29 são 2000 a 2029)\n");
    // Under the regional model the date of 2025 is refused with the way out.
    const BatchRun regional = Run("calc-ptbr-utf8.csv", Settings(true, ModelChoice::Regional));
    EXPECT_EQ(regional.status, 1);
    EXPECT_TRUE(
        regional.err.starts_with("linha 5: Data fora dos limites: período do modelo regional (31/12/1989 a "
                                 "30/12/2000), use --model igrf, do IGRF-14 (01/01/1900 a 31/12/2029)\n"))
        << regional.err;
}

// GPSBabel's unicsv, GDAL's CSV with X and Y, and the GPX's own names give the same points and
// results, each point at its own height; read as DD.MMSS, the decimal degrees are refused where
// they cannot be and a note counts the lines that could.
TEST_F(BatchFiles, GpsAndGisExportsGiveTheSamePointsAtTheirOwnHeights) {
    const BatchSettings settings = Settings(true, ModelChoice::Igrf);
    const struct {
        const char* file;
        std::size_t carried;
        const char* header;
    } files[] = {
        {"gpsbabel-unicsv.csv", 4, "linha;No;Name;Altitude;Time;latitude"},
        {"ogr2ogr-xy.csv", 22, "linha;ele;magvar;geoidheight;name;"},
        {"ogr2ogr-name-lat-lon.csv", 2, "linha;name;ele;latitude"},
    };
    std::vector<std::string> first;
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const BatchRun run = Run(f.file, settings);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const auto lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 4u) << run.out;
        EXPECT_TRUE(lines[0].starts_with(f.header)) << lines[0];
        std::vector<std::string> points;
        for (std::size_t i = 1; i < lines.size(); ++i) points.push_back(FromLatitude(lines[i], f.carried));
        if (first.empty()) first = points;
        EXPECT_EQ(points, first);
    }
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(first[0].starts_with("-23°33'01\";-46°38'02\";-23.550300;-46.633900;04/01/2026;")) << first[0];
    EXPECT_TRUE(first[2].starts_with("-3°07'49\";-60°01'24\";-3.130300;-60.023400;06/01/2026;")) << first[2];
    // The first point at 760 m, as --altitude gives it to a line that has no height of its own.
    const std::filesystem::path plain = folder_.path() / "plain.txt";
    std::ofstream(plain) << "-23.5503;-46.6339;04/01/2026\n";
    BatchSettings high = settings;
    high.model.altitudeMetres = 760;
    EXPECT_EQ(FromLatitude(Lines(RunOn(plain, high).out)[1], 0), first[0]);
    EXPECT_NE(FromLatitude(Lines(RunOn(plain, settings).out)[1], 0), first[0]) << "760 m change the field";

    const BatchRun packed = Run("gpsbabel-unicsv.csv", Settings(false, ModelChoice::Igrf));
    EXPECT_EQ(packed.status, 1);
    EXPECT_EQ(packed.err,
              "linha 2: Longitude inválida: minutos 63 (graus decimais? use --decimal)\n"
              "vort: 2 linhas lidas como DD.MMSS (graus, minutos e segundos) num arquivo de linhas recusadas "
              "como tal: se as posições são graus decimais, use --decimal\n");
}

}  // namespace
}  // namespace batchtest

namespace batchtest {
namespace {

// The character set of the lines that are not UTF-8: Windows-1252 unless the first such line
// reads as a DOS file's code page 850, then that one for the whole file; or the one named.
TEST(InputEncodings, TheFirstLineThatIsNotUtf8SettlesTheFilesCharacterSet) {
    const struct {
        const char* what;
        const char* named;
        std::vector<std::pair<std::string, std::string>> lines;  // as given, as read
        std::string note;
    } cases[] = {
        {"a sheet saved on Windows",
         "",
         {{"nome;lat", "nome;lat"},
          {"S\xE3o Paulo \x96 \x93Pra\xE7\x61\x94", "São Paulo – “Praça”"},
          {"Bel\xE9m", "Belém"},
          {"Bel\xC3\xA9m em UTF-8", "Belém em UTF-8"}},
         "a entrada não é UTF-8: lida como Windows-1252; use --encoding para outra"},
        {"a DOS file",
         "",
         {{"Observa\x87\xC6o : 1", "Observação : 1"},
          {"Latirude   :  -22\xF8"
           "54",
           "Latirude   :  -22°54"}},
         "a entrada não é UTF-8: lida como página de código 850 (DOS); use --encoding para outra"},
        {"UTF-8 throughout", "", {{"Manaus – Teatro", "Manaus – Teatro"}}, ""},
        {"named Latin-1", "latin1", {{"Bel\xE9m", "Belém"}}, ""},
        {"named UTF-8", "utf-8", {{"Bel\xE9m", "Bel\xE9m"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputEncoding encoding(c.named);
        std::string buffer;
        for (const auto& [given, read] : c.lines) EXPECT_EQ(encoding.Utf8(given, buffer), read);
        EXPECT_EQ(encoding.TakeNote(), platform::Utf8ToCp850(c.note));
        EXPECT_EQ(encoding.TakeNote(), "") << "said once";
    }
    EXPECT_TRUE(EncodingKnown("cp1252"));
    EXPECT_TRUE(EncodingKnown("CP850"));
    EXPECT_FALSE(EncodingKnown("klingon"));
}

}  // namespace
}  // namespace batchtest
