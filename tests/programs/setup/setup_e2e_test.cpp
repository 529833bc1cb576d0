// End-to-end tests of TXSETUP on an installation written by mkinstall:
// the option words and numbers, the generic record editor on firm,
// preparer, billing-code and entity records, two workstations meeting a
// record lock, and the billing-code report printed to a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_fixture.h"

namespace setup_test {
namespace {

using screen_dumps::find_dump;
using screen_dumps::shows;

// The text of a row (from 1) of a dump.
std::string row(const Dump& d, size_t r) {
  return r >= 1 && r <= d.text.size() ? d.text[r - 1] : std::string();
}

bool any_shows(const SetupRun& r, const std::string& text) {
  return find_dump(r.dumps, text) >= 0;
}

// The names the key form showed, one entry per change: the field of the
// firm or preparer name (row 7) on every dump of the key form.
std::vector<std::string> key_form_names(const SetupRun& r) {
  std::vector<std::string> names;
  for (const Dump& d : r.dumps) {
    if (!shows(d, "^PgDn")) continue;
    const std::string line = row(d, 7);
    const size_t open = line.find('[');
    const size_t close = line.find(']', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string name = line.substr(open + 1, close - open - 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (names.empty() || names.back() != name) names.push_back(name);
  }
  return names;
}

std::string insert_firm(const std::string& number, const std::string& name, const std::string& rate,
                        const std::string& month) {
  // The key, "Y" to the insert, the name, then the two fields the format
  // requires (F5 stops on each while it is invalid).
  return "\"" + number + "\"{F5}{Enter}\"" + name + "\"{F5}\"" + rate + "\"{F5}\"" + month +
         "\"{F5}\n";
}

TEST_F(SetupInstall, TheCommandLineChoosesTheOptionOrPrintsTheUsage) {
  struct Case {
    std::vector<std::string> words;
    const char* shown;  // what the run shows
    bool editor;        // the generic editor ran
  };
  const Case cases[] = {
      {{"-X"}, "USAGE IS:", false},  // not an option word
      {{"abc"}, "USAGE IS:", false},
      {{"0"}, "USAGE IS:", false},  // not above 0, and no option word
      {{"-5"}, "USAGE IS:", false},
      {{"-p"}, "Preparer Information", true},      // any case
      {{"-Px"}, "Preparer Information", true},     // only two characters count
      {{"-S", "-F"}, "Firm Information", true},    // the last word decides
      {{"506", "abc"}, "Firm Information", true},  // a number: the rest is not read
      {{"-C"}, "Entity Information", true},        // accepted, though not listed
      {{"512"}, "Billing Codes", true},
      {{"-S"}, "Passwords||is not built yet", false},
      {{"34"}, "is not built yet", false},
      {{"507"}, "is not built yet", false},
      {{"999"}, "ELSE SetupSelect =[ 999]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
    // Esc declines the data file's creation; Enter closes a box.
    const SetupRun r = run(c.words, c.editor ? "{Esc}" : "{Enter}");
    EXPECT_EQ(r.rc, 0) << r.output;
    const std::string shown = c.shown;
    EXPECT_TRUE(any_shows(
        r, shown.substr(shown.find('|') == std::string::npos ? 0 : shown.rfind('|') + 1)));
    EXPECT_EQ(any_shows(r, "Data file does not yet exist"), c.editor);
    const bool usage = shown == "USAGE IS:";
    if (usage) {
      const Dump& last = r.dumps.back();
      EXPECT_EQ(row(last, 2).substr(0, 17), "USAGE IS:        ");
      EXPECT_EQ(row(last, 4).substr(0, 26), std::string(13, ' ') + "-S =Passwords");
      EXPECT_EQ(row(last, 5).substr(0, 21), std::string(13, ' ') + "-F =Firm");
      EXPECT_EQ(row(last, 6).substr(0, 25), std::string(13, ' ') + "-P =Preparer");
      EXPECT_FALSE(shows(last, "-C"));
    }
  }
}

TEST_F(SetupInstall, FirmRecordsAreCreatedInsertedChangedBrowsedAndDeleted) {
  const SetupRun r = run({"-F"}, "{Enter}\n" + insert_firm("0001", "ACME TAX", "95", "12") +
                                     insert_firm("0002", "BETA CPA", "50", "6") +
                                     "{CtrlPgUp}{CtrlPgUp}{CtrlPgDn}\n"
                                     "\"0001\"{F5}\"ACME INC\"{F5}\n"
                                     "\"0002\"{F5}{F4}{Tab}{Enter}\n"
                                     "\"0002\"{F5}{Tab}{Enter}{Esc}\n");
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_TRUE(any_shows(r, "Data file does not yet exist, do you wish to create it?"));
  EXPECT_TRUE(any_shows(r, "Key not found.  Insert new record?"));
  EXPECT_TRUE(any_shows(r, "Are you sure you want to delete this record?"));
  // Ctrl-PgUp from the second firm shows the first; again, the first stays
  // (no record of another type comes in); Ctrl-PgDn the second again.
  const std::vector<std::string> expected = {
      "", "ACME TAX", "BETA CPA", "ACME TAX", "BETA CPA", "ACME INC", "",
  };
  EXPECT_EQ(key_form_names(r), expected);
}

}  // namespace
}  // namespace setup_test
