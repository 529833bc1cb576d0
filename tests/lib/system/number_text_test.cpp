// Tests of numbers held as text, dates, VAL and STR$.

#include <gtest/gtest.h>

#include <string>

#include "lib/system/text_helpers.h"

namespace lib::system {
namespace {

using namespace std::string_literals;

TEST(NumberText, StrToLongAndInt) {
  struct Case {
    std::string s;
    int32_t value;
  };
  const Case cases[] = {
      {" - 1 2x", -12},  // blanks between sign and digits ignored
      {"", 0},
      {"   ", 0},
      {"+", 0},  // a lone sign
      {"+42", 42},
      {"12-3", 12},       // stops at the first other character
      {"4294967296", 0},  // wraps modulo 2^32
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {"99999999999", 1215752191},  // 99999999999 mod 2^32
      {"\0"
       "12"s,
       0},  // NUL is not a blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(StrToLong(c.s), c.value);
  }
  EXPECT_EQ(StrToInt("70000"), 4464);
  EXPECT_EQ(StrToInt("32768"), -32768);
  EXPECT_EQ(StrToInt("-1"), -1);
}

TEST(NumberText, ParseNumText) {
  struct Case {
    std::string s;
    int16_t result, int_digits, dec_digits, negative;
  };
  const Case cases[] = {
      {"12.50-", 0, 2, 2, 1},  // trailing minus
      {" -3.1 ", 0, 1, 1, 1}, {"+7", 0, 1, 0, 0},  {"", 0, 0, 0, 0},
      {"-", 0, 0, 0, 0},      {"\0"s, 0, 0, 0, 0}, {"1-2", -1, 1, 0, 0},  // sign in the middle
      {"1.2.3", -1, 1, 1, 0},                                             // second point
      {"-5-", -1, 1, 0, 1},                                               // two signs
      {"1 2", -1, 1, 0, 0},                                               // blank inside
      {"x", -1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    int16_t i = 9, d = 9, n = 9;
    EXPECT_EQ(ParseNumText(c.s, i, d, n), c.result);
    EXPECT_EQ(i, c.int_digits);
    EXPECT_EQ(d, c.dec_digits);
    EXPECT_EQ(n, c.negative);
  }
}

TEST(NumberText, RoundNumText) {
  struct Case {
    const char* num;
    int16_t cur, next;
    const char* out;
  };
  const Case cases[] = {
      {"9.95", 2, 1, "10.0"},  // carry over the point into a new digit
      {"-0.04", 2, 1, ".0"},   // zero loses its sign and leading zero
      {"0012.5", 1, 0, "13"}, {"7", 0, 2, "7.00"},   {"12.50-", 2, 0, "-13"},
      {"+1.25", 2, 1, "1.3"},                         // "+" dropped
      {"1.24", 2, 1, "1.2"},  {" 3.", 0, 2, "3.00"},  // a point already there
      {"0.5", 1, 0, "1"},                             // carry out of the first character
      {"000", 0, 0, "0"},     {"", 0, 0, "0"},       {"1.5", 1, 1, "1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.num);
    EXPECT_EQ(RoundNumText(c.num, c.cur, c.next), c.out);
  }
}

TEST(NumberText, ZeroPadNum) {
  EXPECT_EQ(ZeroPadNum("-12", 5), "-00012");
  EXPECT_EQ(ZeroPadNum("12-", 5), "-00012");  // trailing sign goes in front
  EXPECT_EQ(ZeroPadNum("+7", 3), "+007");
  EXPECT_EQ(ZeroPadNum("123456", 3), "123456");
  EXPECT_EQ(ZeroPadNum("  ", 4), "0000");
}

TEST(NumberText, CheckDate) {
  struct Case {
    const char* date;
    const char* picture;
    int16_t result;
  };
  const Case cases[] = {
      {"022994", "MMDDYY", 28},  // 1994 is no leap year
      {"022996", "MMDDYY", 0},
      {"022900", "MMDDYY", 28},     // 1900: divisible by 100
      {"02292000", "MMDDYYYY", 0},  // 2000: divisible by 400
      {"13", "MM", -1},
      {"0000", "MMDD", -2},  // the day check overrides the month
      {"12311582", "MMDDYYYY", -3},
      {"0431", "MMDD", 30},
      {"  1231 ", "MMDD", 0},   // blanks trimmed
      {"123", "MMDD", 0},       // right-justified: 0123 is January 23
      {"1231999", "MMDD", -2},  // too long: all zeros
      {"", "", 0},              // no M, D or Y: 1/1/1900
      {"12/31/94", "MM/DD/YY", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.picture);
    EXPECT_EQ(CheckDate(c.date, c.picture), c.result);
  }
}

TEST(NumberText, NumericValue) {
  struct Case {
    std::string s;
    double value;
  };
  const Case cases[] = {
      {"", 0},
      {"  12", 12},
      {"1 2", 12},  // blanks inside a number are skipped
      {"-3.5xyz", -3.5},
      {"+.25", 0.25},
      {"1E3", 1000},
      {"2d2", 200},  // D exponent
      {"1e", 1},     // dangling exponent
      {"1.2.3", 1.2},
      {"abc", 0},
      {"\0\0\0"s, 0},  // a never-loaded field
      {"&H10", 16},
      {"&HFFFF", -1},  // four hex digits are an integer
      {"&HFFFFF", 1048575},
      {"1000      ", 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_DOUBLE_EQ(NumericValue(c.s), c.value);
  }
  EXPECT_EQ(NumericValue16("2.5"), 3);
  EXPECT_EQ(NumericValue16("-2.5"), -3);
  EXPECT_EQ(NumericValue16("99999"), 32767);
  EXPECT_EQ(NumericValue16("-99999"), -32768);
}

TEST(NumberText, NumText) {
  EXPECT_EQ(NumText(0L), " 0");
  EXPECT_EQ(NumText(53L), " 53");
  EXPECT_EQ(NumText(-7L), "-7");
  EXPECT_EQ(NumText(0.5), " .5");
  EXPECT_EQ(NumText(-0.25), "-.25");
  EXPECT_EQ(NumText(3.0), " 3");
  EXPECT_EQ(NumText(12.75), " 12.75");
}

}  // namespace
}  // namespace lib::system
