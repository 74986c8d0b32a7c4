// The batch in blocks over threads and on its short road gives, byte for byte, what the batch
// gives reading its lines one by one: standard output, standard error and the exit status, over
// generated points and lines of every odd kind, across many blocks, under every model.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "batch/batch.h"
#include "batch/batchoutput.h"
#include "batch/batchquick.h"
#include "batch/batchstream.h"
#include "tests/batch/batch_run.h"
#include "tests/common/temp_folder.h"

namespace {

using batchtest::BatchRun;
using batchtest::RunOn;

// Points over the accepted domain and period as spreadsheets and GPS write them, packed or in
// decimal degrees, with every few lines one of the odd ones: refusals of each kind, comments,
// blank lines, blanks and quotes, carried fields, line ends of each kind, a line too long,
// a quoted field over two lines, and values whose last written digit lies at a rounding tie.
// The dates lie in the regional model's period, or with `everyYear` in the reference field's.
std::string MixedInput(bool decimal, std::size_t count, bool everyYear = false) {
    const std::string odd[] = {
        "# a comment",
        "",
        "   ",
        "-22,5400;-43,1200;15/03/1996\r",
        "-22.5400 ; -43.1200 ; 15/03/1996",
        "\"-22,5400\";\"-43,1200\";\"15/03/1996\"",
        "-22,5400;-43,1200;15/03/1996;Rio;\"Pão; de Açúcar\"",
        "-22,5400;-43,1200",
        "-22,5400;-43,1200;31/12/2000",
        "-22,5400;-43,1200;30/12/2000",
        "-22,5400;-43,1200;31/12/1989",
        "-22,5400;-43,1200;32/01/1996",
        "05430605430;-434;5/1/1992",  // a position value beyond any circle the reading keeps exact
        "-22,5400;-43,1200;1996-03-15",
        "-22,5400;-43,1200;15/03/96",
        "-22,9068;-43,1729;15/03/1996",
        "-22,5490;-43,1200;15/03/1996",
        "-40,0000;-43,1200;15/03/1996",
        "-22,5400;-10,0000;15/03/1996",
        "9,0000;-43,1200;15/03/1996",
        "+1,3000;-43,1200;15/03/1996",
        "-0,0000;-43,1200;15/03/1996",
        "-22,54;-43,12;1/2/1996",
        "-22,;-43,;15/03/1996",
        "-22,5400;-43,1200;15/03/1996;;;",
        "-22,5400;-43,1200;15/03/1996;",
        "-2.25400e1;-43,1200;15/03/1996",
        "-22,540000000000000001;-43,1200;15/03/1996",
        "-22\t-43,12\t15/03/1996",
        "-22 -43,12 15/03/1996",
        "abc;def;ghi",
        "-22,5400;-43,1200;15/03/1996\x01",
        "\"-22,5400;-43,1200;15/03/1996",
        "-22,5400;-43,1200;\"15/03/\n1996\"",
        std::string(5000, '1'),
    };
    std::mt19937 random(decimal ? 2 : 1);
    const auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    std::string text = "latitude;longitude;data\n";
    char line[128];
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 97 == 5) {
            text += odd[(i / 97) % std::size(odd)];
            text += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
            continue;
        }
        const unsigned lat = below(34), lon = 21 + below(54);
        const unsigned day = 1 + below(28), month = 1 + below(12);
        const unsigned year = everyYear ? 1900 + below(130) : 1990 + below(11);
        const char comma = below(2) ? ',' : '.';
        if (decimal)
            std::snprintf(line, sizeof line, "-%u%c%06u;-%u%c%0*u;%u/%02u/%u", lat, comma, below(1000000), lon, comma,
                          static_cast<int>(1 + below(7)), below(1000000), day, month, year);
        else if (i % 11 == 0)  // five decimals ending in 5: the seconds' rounding at a tie
            std::snprintf(line, sizeof line, "-%u%c%02u%02u5;-%u%c%02u%02u5;%02u/%02u/%u", lat, comma, below(60),
                          below(60), lon, comma, below(60), below(60), day, month, year);
        else
            std::snprintf(line, sizeof line, "-%u%c%02u%02u;-%u%c%02u;%02u/%02u/%u", lat, comma, below(60), below(60),
                          lon, comma, below(60), day, month, year);
        text += line;
        text += '\n';
    }
    return text;
}

TEST(BatchBlocks, BlocksAndTheShortRoadGiveWhatTheLinesOneByOneGive) {
    const testfiles::TemporaryFolder folder("vort-batch-blocks");
    struct Case {
        const char* name;
        bool decimal, decimalComma;
        const char* header;  // replaces the generated input's first line
        ModelChoice model;
    };
    const Case cases[] = {
        {"packed", false, false, nullptr, {}},
        {"decimal, decimal comma", true, true, nullptr, {}},
        {"no header", false, false, "", {}},
        {"a header with a column more", false, false, "latitude;longitude;data;ponto\n", {}},
        {"columns in other places", false, false, "lon;lat;data\n", {}},
        {"the reference field", false, false, nullptr, {ModelChoice::Igrf, 250, false}},
        {"both models, outside the regional period too", true, false, nullptr, {ModelChoice::Both, 0, false}},
        {"the field's elements, decimal comma", false, true, nullptr, {ModelChoice::Igrf, 5000, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = MixedInput(c.decimal, 60000, c.model.kind != ModelChoice::Regional);
        if (c.header) text.replace(0, text.find('\n') + 1, c.header);
        const auto input = folder.path() / "input";
        std::ofstream(input, std::ios::binary) << text;
        BatchSettings settings;
        settings.decimal = c.decimal;
        settings.decimalComma = c.decimalComma;
        settings.model = c.model;
        const BatchRun oneByOne = RunOn(input, settings);
        ASSERT_EQ(oneByOne.status, 1) << "the odd lines include refusals";
        ASSERT_GT(text.size(), 1'000'000u) << "several blocks";
        for (const unsigned jobs : {1u, 3u}) {
            SCOPED_TRACE(jobs);
            settings.jobs = jobs;
            const BatchRun blocks = RunOn(input, settings);
            EXPECT_EQ(blocks.status, oneByOne.status);
            EXPECT_TRUE(blocks.out == oneByOne.out) << "standard output differs";
            EXPECT_EQ(blocks.err, oneByOne.err);
        }
    }
}

// The digits of a fixed-point text are those std::to_chars writes, at ties and next to them.
TEST(BatchBlocks, ScaledDecimalsAreTheFixedTextsDigits) {
    std::vector<double> values = {0.0,      -0.0,     0.125,    0.375,     2.5,         0.5,         1.5,
                                  0.03125,  22.54005, 43.12345, 1e-20,     999999999.0, -17.0768415, 0.00005,
                                  0.000049, 5e-7,     4.99e-7,  0.1234565, 123.4567895};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const double whole = static_cast<double>(random() % 200000) / 32768.0;  // many exact ties
        values.push_back(i % 2 ? whole : std::ldexp(static_cast<double>(random() >> 11), -50));
    }
    for (const double value : values)
        for (const int decimals : {4, 6}) {
            char text[64];
            const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
            std::string digits(text[0] == '-' ? text + 1 : text, end);
            digits.erase(digits.find('.'), 1);
            const auto scaled = ScaledDecimals(value, decimals);
            ASSERT_TRUE(scaled.has_value()) << value;
            EXPECT_EQ(*scaled, std::stoull(digits)) << value << " with " << decimals << " decimals";
        }
    EXPECT_FALSE(ScaledDecimals(1e9, 4));
    EXPECT_FALSE(ScaledDecimals(std::numeric_limits<double>::quiet_NaN(), 4));
}

}  // namespace
