// The versions rows: order, final form and the versions the log lines
// give, by the cases the display must get right.
#include "programs/utilities/versions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace programs::utilities;

std::string row(std::string text) {
  text.resize(64, ' ');
  return text;
}
std::string with_versions(std::string text, const std::string& pg, const std::string& lb,
                          const std::string& hl) {
  text = row(text);
  text.replace(46, 4, pg);
  text.replace(53, 4, lb);
  text.replace(60, 4, hl);
  return text;
}

TEST(VersionRows, CommonFederalStateThenModulesInReverseOrder) {
  VersionInputs in;
  in.product = "PT";
  in.state_codes = {"FD", "NY"};
  in.state_names = {"FEDERAL", "NEW YORK"};
  in.module_codes = {"NY01", "NY02"};
  in.module_names = {"NEW YORK ONE", "NEW YORK TWO"};
  in.common_row = true;
  in.common_release = " 1.00";
  in.log_lines = {"0001  PT    PG     9201", "0002  PTNY  LB     9202",
                  "0003  BCNY01HL     9203",  // another product's module line counts
                  "0004  BCNY  PG     9999",  // without a module it does not
                  "9999  PTNY  PG     0000"};
  const std::vector<std::string> rows = VersionRows(in);
  std::string common = row("       Veldo\xF9Tax Common Software");
  common.replace(46, 2, "1.");
  const std::vector<std::string> expected = {
      common,
      with_versions("   FD   1040 Federal", "9201", "    ", "    "),
      with_versions("   NY    NEW YORK ", "    ", "9202", "    "),
      row("          NEW YORK TWO"),
      with_versions("          NEW YORK ONE", "    ", "    ", "9203"),
  };
  EXPECT_EQ(rows, expected);
}

TEST(VersionRows, ProductRules) {
  // BF without federal versions: no federal row.
  VersionInputs bf;
  bf.product = "BF";
  bf.state_codes = {"FD", "NY"};
  bf.state_names = {"FEDERAL", "NEW YORK"};
  EXPECT_EQ(VersionRows(bf), (std::vector<std::string>{row("   NY    NEW YORK ")}));
  bf.log_lines = {"0001  BF    HL     9101"};
  EXPECT_EQ(VersionRows(bf).size(), 2u);
  // EW: the federal row without its code, the title from column 10.
  VersionInputs ew;
  ew.product = "EW";
  ew.state_codes = {"FD"};
  ew.state_names = {"FEDERAL"};
  EXPECT_EQ(VersionRows(ew),
            (std::vector<std::string>{row("         Electronic Workpapers Program")}));
  // PT: "EP" Foreign Tax Credit shows the federal versions.
  VersionInputs pt;
  pt.product = "PT";
  pt.state_codes = {"EP", "FD"};
  pt.state_names = {"Foreign Tax Credit", "FEDERAL"};
  pt.log_lines = {"0001  PT    PG     9201", "0002  PTEP  PG     1111"};
  const std::vector<std::string> rows = VersionRows(pt);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], with_versions("   EP    Foreign Tax Credit ", "9201", "    ", "    "));
  // A module without a state, and no federal row: at the top.
  VersionInputs top;
  top.product = "PT";
  top.state_codes = {"NY"};
  top.state_names = {"NEW YORK"};
  top.module_codes = {"  05"};
  top.module_names = {"LOOSE MODULE"};
  EXPECT_EQ(VersionRows(top)[0], row("         LOOSE MODULE"));
}

}  // namespace
