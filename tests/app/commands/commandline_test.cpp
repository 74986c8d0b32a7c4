// The command line: one table of options for every command, so that a repeated option, a missing
// or bad value, an option of another command and a date in any of its forms are told and taken
// alike by --batch and --map.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/commands/commandline.h"
#include "core/calendar.h"
#include "platform/cp850.h"

namespace {

// Checks how ReadCommandLine turns a list of arguments, without the program's name, into a
// CommandLine: an action with the settings of its command, or Wrong with a message and a flag that
// points to the help. Refusals are compared by their full text, accepted lines by the fields that
// the options should have reached. The last test ties the help text to the option table, which the
// reader and the help must share. Read takes a vector so that a test can pass a braced list.
CommandLine Read(const std::vector<std::string_view>& arguments) { return ReadCommandLine(arguments); }

// Several slips are given to both --batch and --map, and the refusals then differ only in the
// option or the values they name. That holds as long as the wording comes from one place and not
// from each command.
TEST(CommandLineTest, EveryCommandRefusesAlike) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string_view error;  // code page 850
        // Only the last three cases turn this off: their dates are well formed but outside the
        // model's period, which the help could not explain.
        bool usage = true;       // points to --help
    };
    // A complete map command, so that what a case appends is its only fault. As the addition comes
    // last, --batch added here is told as not going with --map.
    const std::string_view map[] = {"--map", "15/03/1996", "--output", "m.svg"};
    const auto withMap = [&](std::vector<std::string_view> more) {
        std::vector<std::string_view> arguments(std::begin(map), std::end(map));
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    // Puts only --bearing and its value in front; a case has to bring --from, --lat and --lon
    // itself, or the first one lacking is told.
    const auto withBearing = [](std::vector<std::string_view> more) {
        more.insert(more.begin(), {"--bearing", "N 35° E"});
        return more;
    };
    // Some cases have two faults and so fix which is told: --from 13/1950 comes without --lat and
    // --lon, yet the bad value is named and not the missing options. 31/02/1996 has the right form
    // but is no day of the calendar, so it counts as a bad value; 01/01/2001 is a real day, two
    // days past the regional model's end, and gets the message about the period.
    const Case cases[] = {
        {{"--batch", "--model", "igrf", "--model", "both"}, "a opção --model foi dada duas vezes"_cp850},
        {withMap({"--model", "igrf", "--model", "igrf"}), "a opção --model foi dada duas vezes"_cp850},
        {withMap({"--map", "16/03/1996"}), "a opção --map foi dada duas vezes"_cp850},
        {{"--batch", "--batch=f"}, "a opção --batch foi dada duas vezes"_cp850},
        {{"--batch", "--jobs"}, "falta o valor de --jobs (de 1 a 1024)"},
        {withMap({"--jobs"}), "falta o valor de --jobs (de 1 a 1024)"},
        {{"--batch", "--jobs=x"}, "valor inválido em --jobs: \"x\" (de 1 a 1024)"_cp850},
        {withMap({"--jobs", "0"}), "valor inválido em --jobs: \"0\" (de 1 a 1024)"_cp850},
        {{"--batch", "--date", "31/02/1996"},
         "valor inválido em --date: \"31/02/1996\" (DD/MM/AAAA, DD/MM/AA, AAAA-MM-DD ou AAAA/MM/DD)"_cp850},
        {{"--map", "31/02/1996", "--output", "m.svg"},
         "valor inválido em --map: \"31/02/1996\" (DD/MM/AAAA, DD/MM/AA, AAAA-MM-DD ou AAAA/MM/DD)"_cp850},
        {withMap({"--model", "both"}), "valor inválido em --model: \"both\" (regional ou igrf)"_cp850},
        {{"--batch", "--model", "x"}, "valor inválido em --model: \"x\" (regional, igrf ou both)"_cp850},
        {{"--batch", "--decimal=1"}, "a opção --decimal não leva valor"_cp850},
        {{"--decimal"}, "a opção --decimal só vale com --batch ou --bearing"_cp850},
        {{"--jobs", "2"}, "a opção --jobs só vale com --batch ou --map"_cp850},
        {withMap({"--batch"}), "a opção --batch não vale com --map"_cp850},
        {{"--batch", "--step", "2"}, "a opção --step não vale com --batch"_cp850},
        {{"--batch", "a", "b"}, "operando não esperado \"b\""_cp850},
        {withMap({"a"}), "operando não esperado \"a\""_cp850},
        {{"--bogus", "--batch"}, "opção não reconhecida \"--bogus\""_cp850},
        {{"--batch", "--elements"}, "a opção --elements só vale com --model igrf"_cp850},
        {{"--batch", "--model", "both", "--elements"}, "a opção --elements só vale com --model igrf"_cp850},
        {withMap({"--model", "igrf", "--elements"}), "a opção --elements não vale com --map"_cp850},
        // A bearing: its three options that have no default, its model and its dates.
        {withBearing({"--lat", "-22.54", "--lon", "-43.12"}), "falta a opção --from DATA"_cp850},
        {withBearing({"--from", "1950", "--lon", "-43.12"}), "falta a opção --lat LATITUDE"_cp850},
        {withBearing({"--from", "13/1950"}),
         "valor inválido em --from: \"13/1950\" (DD/MM/AAAA, DD/MM/AA, AAAA-MM-DD, MM/AAAA ou AAAA)"_cp850},
        {withBearing({"--model", "both"}), "valor inválido em --model: \"both\" (regional ou igrf)"_cp850},
        {withBearing(
             {"--from", "1995", "--lat", "-22.54", "--lon", "-43.12", "--model", "regional", "--altitude", "10"}),
         "a opção --altitude só vale com --model igrf"_cp850},
        {withBearing({"--step", "2"}), "a opção --step não vale com --bearing"_cp850},
        {withBearing({"--batch"}), "a opção --batch não vale com --bearing"_cp850},
        {{"--from", "1950"}, "a opção --from só vale com --bearing"_cp850},
        {{"--to", "2026"}, "a opção --to só vale com --batch ou --bearing"_cp850},
        // A date outside the model's period is no fault of the command line's form.
        {{"--batch", "--date", "01/01/2001"},
         "data fora do período do modelo regional (31/12/1989 a 30/12/2000): 01/01/2001; use --model igrf, do "
         "IGRF-14 (01/01/1900 a 31/12/2029)"_cp850,
         false},
        {{"--map", "01/01/2001", "--output", "m.svg"},
         "data fora do período do modelo regional (31/12/1989 a 30/12/2000): 01/01/2001; use --model igrf, do "
         "IGRF-14 (01/01/1900 a 31/12/2029)"_cp850,
         false},
        {{"--map", "2030-01-01", "--model", "igrf", "--output", "m.svg"},
         "data fora do período do IGRF-14 (01/01/1900 a 31/12/2029): 01/01/2030"_cp850,
         false},
    };
    for (const Case& c : cases) {
        const CommandLine line = Read(c.arguments);
        // The last argument names the case in a failure; the check for an empty list is needed
        // because back() must not be called on one.
        const std::string shown = c.arguments.empty() ? "" : std::string(c.arguments.back());
        EXPECT_EQ(line.action, CommandLine::Wrong) << shown;
        // The whole message is compared, byte for byte in code page 850, so a change of wording or
        // of a listed range has to be made in the table above too.
        EXPECT_EQ(line.error, c.error) << shown;
        EXPECT_EQ(line.usage, c.usage) << shown;
    }
}

TEST(CommandLineTest, EveryCommandTakesTheSameDateForms) {
    // Day, month, year, in that order. The forms below cover a month of one digit, a year of two
    // digits (96 is 1996) and the year written first.
    const PackedDate march15 = PackDate(15, 3, 1996);
    for (const std::string_view date : {"15/03/1996", "15/3/1996", "15/03/96", "1996-03-15", "1996-3-15"}) {
        const CommandLine batch = Read({"--batch", "--date", date});
        ASSERT_EQ(batch.action, CommandLine::Batch) << date << ": " << batch.error;
        EXPECT_EQ(batch.batch.date, march15) << date;
        // The options stand before the command here, and --output has its value after an equals
        // sign: neither the order nor the way of giving a value may matter.
        const CommandLine map = Read({"--output=m.svg", "--map", date});
        ASSERT_EQ(map.action, CommandLine::Map) << date << ": " << map.error;
        EXPECT_EQ(map.map.date, march15) << date;
    }
}

TEST(CommandLineTest, OptionsReachTheirCommand) {
    // Mixes --option=value with --option value, and puts --model before the command it belongs to.
    const CommandLine batch = Read({"--model=both", "--batch=f.txt", "--altitude", "10", "--jobs", "3", "--decimal"});
    ASSERT_EQ(batch.action, CommandLine::Batch) << batch.error;
    EXPECT_EQ(batch.file, "f.txt");
    EXPECT_EQ(batch.batch.model.kind, ModelChoice::Both);
    // An altitude is accepted with both models, while the table above has it refused with the
    // regional model alone.
    EXPECT_EQ(batch.batch.model.altitudeMetres, 10);
    EXPECT_EQ(batch.batch.jobs, 3u);
    EXPECT_TRUE(batch.batch.decimal);
    // Options that were not given stay off; --decimal does not bring the decimal comma with it.
    EXPECT_FALSE(batch.batch.decimalComma);
    EXPECT_FALSE(batch.batch.model.elements);
    // --elements comes before the --model igrf that it needs, so the two can only be checked
    // against each other once all arguments are read.
    const CommandLine elements = Read({"--batch", "--elements", "--model", "igrf"});
    ASSERT_EQ(elements.action, CommandLine::Batch) << elements.error;
    EXPECT_TRUE(elements.batch.model.elements);
    // A lone hyphen is an operand and not an unknown option, and it reaches the same field as the
    // name in --batch=f.txt.
    const CommandLine operand = Read({"--batch", "-"});
    ASSERT_EQ(operand.action, CommandLine::Batch) << operand.error;
    EXPECT_EQ(operand.file, "-");

    const CommandLine map =
        Read({"--map=1996-03-15", "--model", "igrf", "--step=2.5", "--jobs=2", "--output", "m.png"});
    ASSERT_EQ(map.action, CommandLine::Map) << map.error;
    EXPECT_EQ(map.map.output, "m.png");
    EXPECT_EQ(map.map.model.kind, ModelChoice::Igrf);
    // 2.5 has an exact binary value, so it can be compared without a tolerance.
    EXPECT_EQ(map.map.step, 2.5);
    EXPECT_EQ(map.map.jobs, 2u);
    // No arguments at all is no error: it asks for the screen program.
    EXPECT_EQ(Read({}).action, CommandLine::Screen);

    // A bearing is the reference field's unless told, a deed's month or year its middle.
    const CommandLine bearing = Read({"--bearing", "S 62°15' O", "--from", "03/1950", "--to", "2026", "--lat", "-22.54",
                                      "--lon", "-43.12", "--decimal"});
    ASSERT_EQ(bearing.action, CommandLine::Bearing) << bearing.error;
    // The argument was given in UTF-8, as the source is written; the reader hands it on in code
    // page 850.
    EXPECT_EQ(bearing.bearing.bearing, "S 62°15' O"_cp850);
    // March has 31 days, so its middle is the 16th. A year of 365 days has its middle on day 183,
    // which is 2 July.
    EXPECT_EQ(bearing.bearing.from.date, PackDate(16, 3, 1950));
    EXPECT_EQ(bearing.bearing.to.date, PackDate(2, 7, 2026));
    EXPECT_EQ(bearing.bearing.latitude, "-22.54");
    EXPECT_EQ(bearing.bearing.longitude, "-43.12");
    EXPECT_TRUE(bearing.bearing.decimal);
    EXPECT_EQ(bearing.bearing.model.kind, ModelChoice::Igrf);
    // The year's middle, 02/07/1995, lies within the regional model's period, so naming that model
    // is accepted here.
    const CommandLine regional =
        Read({"--bearing", "0", "--from", "1995", "--lat", "-22.54", "--lon", "-43.12", "--model", "regional"});
    ASSERT_EQ(regional.action, CommandLine::Bearing) << regional.error;
    EXPECT_EQ(regional.bearing.model.kind, ModelChoice::Regional);
    // The batch brings a file's bearings to --to; without --model, a file of bearings chooses.
    const CommandLine perimeter = Read({"--batch", "--to", "04/01/2027"});
    ASSERT_EQ(perimeter.action, CommandLine::Batch) << perimeter.error;
    EXPECT_EQ(perimeter.batch.to.date, PackDate(4, 1, 2027));
    // Records whether --model was given, which the model's kind alone can't tell: a batch without
    // the option is held to the regional model's period, just like one that names it.
    EXPECT_FALSE(perimeter.batch.modelChosen);
    EXPECT_TRUE(Read({"--batch", "--model", "regional"}).batch.modelChosen);
}

TEST(CommandLineTest, HelpAndVersionWinWhereverTheyStandTheFirstOfThemFirst) {
    // Three of these lines would be refused without --help or --version: an unknown option, a day
    // that doesn't exist, and --decimal without a command. The remaining one shows that of the
    // two, the earlier wins.
    const struct {
        std::vector<std::string_view> arguments;
        CommandLine::Action action;
    } cases[] = {
        {{"--batch", "--bogus", "--help"}, CommandLine::Help},
        {{"--map", "31/02/1996", "--version"}, CommandLine::Version},
        {{"--version", "--help"}, CommandLine::Version},
        {{"--decimal", "--help", "--version"}, CommandLine::Help},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.arguments).action, c.action) << c.arguments.back();
}

TEST(CommandLineTest, HelpListsEveryOptionOfTheTable) {
    // Each option begins a line of --help, after the blanks of its column; so do --help and
    // --version, which are read before the table.
    const std::string help(HelpText());
    // Walks the table itself, so a new option fails here until the help has a line for it. The
    // blank after the name keeps a longer option that begins alike from being taken for it.
    for (const OptionRow& row : CommandOptions())
        EXPECT_NE(help.find("\n      " + std::string(row.name) + " "), std::string::npos) << row.name;
}

}  // namespace
