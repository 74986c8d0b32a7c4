/*
 * Checks dates packed into one integer, with the day in the top byte, the month in the next and
 * the year in the low 16 bits. ParseDate does not judge what it reads: a piece it cannot read
 * becomes zero, and ValidateDate then names the faulty component. Today reads the system date,
 * which the tests set through platform::memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/calendar.h"
#include "platform/memory/memory.h"

namespace {

class Calendar : public testing::Test {
  protected:
    // The tests share platform::memory, so it is reset before each one.
    void SetUp() override { platform::memory::Reset(); }
};

TEST_F(Calendar, TodayPacksTheSystemDate) {
    platform::memory::SetDate({1998, 3, 5});
    const PackedDate today = Today();
    EXPECT_EQ(today & 0xFFFF, 1998u);
    EXPECT_EQ((today >> 16) & 0xFF, 3u);
    EXPECT_EQ(today >> 24, 5u);
    EXPECT_EQ(FormatDate(today), "05/03/1998");
    platform::memory::SetDate({2000, 12, 30});
    // Zero stands for today, so this writes the system date set just above.
    EXPECT_EQ(FormatDate(0), "30/12/2000");
}

// The result is 0 for a good date, 1 for the day and 4 for the month. A bad month is named first,
// as in 32/13. Years 0 and 65535 both pass.
TEST_F(Calendar, ValidateDateNamesTheFaultyComponent) {
    struct Case {
        unsigned day, month, year;
        int expected;
    } cases[] = {
        {29, 2, 2000, 0}, {29, 2, 1996, 0},  {29, 2, 1900, 1},    {29, 2, 1998, 1},
        {28, 2, 1998, 0}, {31, 4, 1998, 1},  {30, 4, 1998, 0},    {31, 12, 1998, 0},
        {0, 5, 1998, 1},  {15, 13, 1998, 4}, {15, 0, 1998, 4},    {32, 13, 1998, 4},
        {1, 1, 0, 0},     {31, 1, 65535, 0}, {255, 255, 1998, 4}, {32, 1, 1998, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateDate(PackDate(c.day, c.month, c.year)), c.expected)
            << c.day << "/" << c.month << "/" << c.year;
}

// Pieces are taken by position: two characters, a separator, two, a separator, four. Negative
// numbers keep the low bits of their field: -3 becomes 253 in the month's 8 bits, -1 becomes 65535
// in the year's 16.
TEST_F(Calendar, ParseDateReadsEachPieceOrZero) {
    struct Case {
        std::string text;
        unsigned day, month, year;
    } cases[] = {
        {"05/03/1998", 5, 3, 1998},
        {"05/03/0095", 5, 3, 95},
        {"5 /03/1998", 0, 3, 1998},     // blank after the digits
        {"1x/03/1998", 0, 3, 1998},     // letter after the digits
        {" 5/03/1998", 5, 3, 1998},     // blank before the digits
        {"05- 3x  98", 5, 3, 98},       // separators are not looked at
        {"+5/-3/-001", 5, 253, 65535},  // signs, and the low bits of negative numbers
        {"-/+ /    ", 0, 0, 0},         // a sign or blanks alone
        {"05/03/19", 5, 3, 19},         // shorter text: shorter pieces
        {"05/0", 5, 0, 0},
        {"0", 0, 0, 0},
        {"", 0, 0, 0},
        {"05/03/1998 and more", 5, 3, 1998},
        {"\xE9\x31/03/\xFF"
         "998",
         0, 3, 0},  // bytes above 127
    };
    for (const Case& c : cases) {
        const PackedDate date = ParseDate(c.text);
        EXPECT_EQ(DateDay(date), c.day) << c.text;
        EXPECT_EQ(DateMonth(date), c.month) << c.text;
        EXPECT_EQ(DateYear(date), c.year) << c.text;
    }
    EXPECT_EQ(ValidateDate(ParseDate("05/03/0095")), 0);
    EXPECT_EQ(ValidateDate(ParseDate("ab/03/1998")), 1);
    EXPECT_EQ(ValidateDate(ParseDate("05/ab/1998")), 4);
}

// Numbers too wide for their field keep their leading digits: month 100 is written 10, year 65535
// is written 6553.
TEST_F(Calendar, FormatDateWritesFixedWidths) {
    struct Case {
        unsigned day, month, year;
        std::string text;
    } cases[] = {
        {5, 3, 95, "05/03/0095"},        {31, 12, 1998, "31/12/1998"}, {1, 1, 0, "01/01/0000"},
        {255, 100, 65535, "25/10/6553"}, {9, 9, 10000, "09/09/1000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDate(PackDate(c.day, c.month, c.year)), c.text);
}

// The fraction is the day of the year over 365, whatever the year's length, so 1 January is
// already 1/365. Day 366 of 1996 therefore gives the same value as 1 January 1997.
TEST_F(Calendar, DecimalYearCountsFebruaryByItsOwnRule) {
    struct Case {
        unsigned day, month, year;
        double expected;
    } cases[] = {
        {1, 1, 1990, 1990 + 1 / 365.0},     {28, 2, 2000, 2000 + 59 / 365.0},   {29, 2, 2000, 2000 + 60 / 365.0},
        {1, 3, 2000, 2000 + 60 / 365.0},  // 2000 counts a 28-day February
        {1, 3, 1996, 1996 + 61 / 365.0},  // 1996 counts 29 days
        {1, 3, 1900, 1900 + 61 / 365.0},  // and so does 1900
        {31, 12, 1996, 1997 + 1 / 365.0},   {1, 1, 1997, 1997 + 1 / 365.0},     {15, 3, 1996, 1996 + 75 / 365.0},
        {30, 12, 1989, 1989 + 364 / 365.0}, {30, 12, 2000, 2000 + 364 / 365.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DecimalYear(PackDate(c.day, c.month, c.year)), c.expected)
            << c.day << "/" << c.month << "/" << c.year;
    // The ends of the accepted period are exact.
    EXPECT_EQ(DecimalYear(PackDate(31, 12, 1989)), 1990.0);
    // With a 28-day February this is day 365, and 365/365 adds exactly one year, so plain equality
    // holds.
    EXPECT_EQ(DecimalYear(PackDate(31, 12, 2000)), 2001.0);
    EXPECT_LT(DecimalYear(PackDate(30, 12, 2000)), 2001.0);
}

}  // namespace
