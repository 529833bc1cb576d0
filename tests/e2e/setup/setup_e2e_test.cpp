// End-to-end tests of TXSETUP on an installation written by mkinstall:
// the option words and numbers, the generic record editor on firm,
// preparer, billing-code and entity records, two workstations meeting a
// record lock, and the billing-code report printed to a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "setup_fixture.h"
#include "tests/support/record_files.h"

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
    const char* shown;           // what the run shows
    bool editor;                 // the generic editor ran
    const char* keys = nullptr;  // the run's keys, when not the default below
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
      {{"-S"}, "Security Passwords", false, "{Esc}"},
      {{"34"}, "Installed States:", false, "{Esc}"},
      {{"507"}, "Select State", false, "{Esc}"},
      {{"999"}, "ELSE SetupSelect =[ 999]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
    // Esc declines the data file's creation; Enter closes a box.
    const SetupRun r = run(c.words, c.keys != nullptr ? c.keys : c.editor ? "{Esc}" : "{Enter}");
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

// Every record of a record-manager file of the installation (a DOS name
// on drive C), in the order of key 0.
std::vector<std::string> records_of(const fs::path& c, const std::string& dos_name,
                                    int16_t record_bytes) {
  EXPECT_EQ(platform::dos::set_drive_map("C=" + c.string()), 0);
  return test_support::records_in_key_order(dos_name, record_bytes, 64);
}

std::string le_bytes(uint64_t v, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// What is typed into each field of a format lies in the record as its
// type packs it, and the next run shows it again as typed. Every kind of
// field of the demo formats: text, digits, numeric text, a 4-byte number,
// a real with decimals, yes/no, a byte, lists, bits, a 2-byte number and
// an unconverted date.
TEST_F(SetupInstall, WhatIsTypedIsStoredByItsTypeAndShownAgain) {
  ASSERT_EQ(run({"-F"},
                "{Enter}\"0001\"{F5}{Enter}\"ACME TAX\"{Enter}\"1 MAIN ST\"{Enter}"
                "\"SPRINGFIELD\"{Enter}\"NJ\"{Enter}\"7081\"{Enter}\"123456789\"{Enter}"
                "\"9735551234\"{Enter}\"2\"{Enter}\"1234.567\"{Enter}\"Y\"{Enter}"
                "\"7\"{Enter}\"12\"{F5}{Esc}")
                .rc,
            0);
  // Preparer 0007: the date hired is protected; the three bits 1, 0, 1
  // share one byte. A negative sign-off level is refused (the field takes
  // no negative value): F5 stops there, and 1234 is typed over it.
  ASSERT_EQ(run({"-P"},
                "\"0007\"{F5}{Enter}\"PAT PREPARER\"{Enter}\"123456789\"{Enter}"
                "\"0001\"{Enter}\"NY\"{Enter}\"1\"{Enter}\"0\"{Enter}\"1\"{Enter}"
                "\"-1234\"{Enter}\"S\"{F5}\"1234\"{F5}{Esc}")
                .rc,
            0);
  const std::vector<std::string> pf =
      records_of(dir_ / "inst/c", "C:\\VELTAX\\PTPG92\\PTFSPF32.BTV", 256);
  ASSERT_EQ(pf.size(), 2u);
  const std::string& firm = pf[0];
  ASSERT_EQ(firm.size(), 256u);
  EXPECT_EQ(firm.substr(0, 5), "F0001");
  EXPECT_EQ(firm.substr(5, 30), "ACME TAX" + std::string(22, ' '));
  EXPECT_EQ(firm.substr(35, 30), "1 MAIN ST" + std::string(21, ' '));
  EXPECT_EQ(firm.substr(65, 20), "SPRINGFIELD" + std::string(9, ' '));
  EXPECT_EQ(firm.substr(85, 2), "NJ");
  EXPECT_EQ(firm.substr(87, 9), "     7081");  // numeric text, to the right
  EXPECT_EQ(firm.substr(96, 4), le_bytes(123456789, 4));
  EXPECT_EQ(firm.substr(100, 10), "9735551234");
  EXPECT_EQ(firm.substr(110, 1), "2");
  double rate = 1234.57;  // two decimals
  uint64_t bits = 0;
  std::memcpy(&bits, &rate, sizeof bits);
  EXPECT_EQ(firm.substr(111, 8), le_bytes(bits, 8));
  EXPECT_EQ(firm.substr(119, 1), "Y");
  EXPECT_EQ(firm.substr(120, 1), std::string(1, '\x07'));
  EXPECT_EQ(firm.substr(121, 2), "12");
  EXPECT_EQ(firm.substr(123), std::string(256 - 123, '\0'));  // no field there

  const std::string& preparer = pf[1];
  EXPECT_EQ(preparer.substr(0, 5), "P0007");
  EXPECT_EQ(preparer.substr(35, 9), "123456789");
  EXPECT_EQ(preparer.substr(44, 4), "0001");
  EXPECT_EQ(preparer.substr(48, 4), le_bytes(0, 4));  // the date, never typed
  EXPECT_EQ(preparer.substr(52, 2), "NY");
  EXPECT_EQ(preparer.substr(54, 1), std::string(1, '\x05'));  // bits 1 and 3
  EXPECT_EQ(preparer.substr(55, 2), le_bytes(1234, 2));
  EXPECT_EQ(preparer.substr(57, 1), "S");

  ASSERT_EQ(run({"-C"},
                "{Enter}\"123456789\"{F5}{Enter}\"DOE, JANE\"{Enter}\"T\"{Enter}"
                "\"5 ELM ST\"{Enter}\"NY\"{Enter}\"04151990\"{Enter}\"X\"{Enter}{Enter}"
                "\"P\"{Enter}\"Z\"{F5}{Esc}")
                .rc,
            0);
  const std::vector<std::string> be =
      records_of(dir_ / "inst/c", "C:\\VELTAX\\PTDT92\\BE.BTV", 404);
  ASSERT_EQ(be.size(), 1u);
  EXPECT_EQ(be[0].substr(0, 45), "E123456789    DOE, JANE" + std::string(21, ' ') + "T");
  EXPECT_EQ(be[0].substr(75, 15), "NY04151990  X P");  // the date as typed, unconverted
  EXPECT_EQ(be[0].substr(90, 2), "Z ");

  // Shown again as typed.
  const SetupRun f = run({"-F"}, "\"0001\"{F5}{Esc}{Esc}");
  const SetupRun p = run({"-P"}, "\"0007\"{F5}{Esc}{Esc}");
  const SetupRun e = run({"-C"}, "\"123456789\"{F5}{Esc}{Esc}");
  const int uf = find_dump(f.dumps, "F4=Delete");
  const int up = find_dump(p.dumps, "F4=Delete");
  const int ue = find_dump(e.dumps, "F4=Delete");
  ASSERT_GE(uf, 0);
  ASSERT_GE(up, 0);
  ASSERT_GE(ue, 0);
  const Dump& fd = f.dumps[static_cast<size_t>(uf)];
  EXPECT_NE(row(fd, 9).find("[SPRINGFIELD         ] [NJ] [     7081]"), std::string::npos);
  EXPECT_NE(row(fd, 10).find("[123456789]"), std::string::npos);
  EXPECT_NE(row(fd, 13).find("[ 1234.57]"), std::string::npos);
  EXPECT_NE(row(fd, 14).find("[Y]"), std::string::npos);
  EXPECT_NE(row(fd, 15).find("[  7]"), std::string::npos);
  EXPECT_NE(row(fd, 16).find("[12]"), std::string::npos);
  const Dump& pd = p.dumps[static_cast<size_t>(up)];
  EXPECT_NE(row(pd, 12).find("[1►]  May file returns [0►]  Reviewer [1►]"), std::string::npos)
      << row(pd, 12);
  EXPECT_NE(row(pd, 13).find("[  1234]"), std::string::npos);
  const Dump& ed = e.dumps[static_cast<size_t>(ue)];
  EXPECT_NE(row(ed, 11).find("[04/15/1990]"), std::string::npos);
  EXPECT_NE(row(ed, 12).find("[X]   Extension [ ]   Paid preparer [P]"), std::string::npos);
}

TEST_F(SetupInstall, FirmAndPreparerRecordsStayApartInTheSharedFile) {
  ASSERT_EQ(run({"-F"}, "{Enter}\n" + insert_firm("0001", "ACME TAX", "95", "12") + "{Esc}").rc, 0);
  // A preparer of the same number: the key form at first shows no record
  // (the firm is of another type); inserted, Ctrl-PgUp and Ctrl-PgDn keep
  // to the preparer.
  const SetupRun p = run({"-P"},
                         "\"0001\"{F5}{Enter}\"PAT PREPARER\"{F5}\"5\"{F5}"
                         "{CtrlPgUp}{CtrlPgDn}{Esc}{Esc}");
  EXPECT_EQ(p.rc, 0) << p.output;
  EXPECT_TRUE(any_shows(p, "Key not found.  Insert new record?"));
  EXPECT_FALSE(any_shows(p, "ACME TAX"));
  const std::vector<std::string> preparers = {"", "PAT PREPARER"};
  EXPECT_EQ(key_form_names(p), preparers);
  // The firm file still opens on the firm, and pages to no preparer.
  const SetupRun f = run({"-F"}, "{CtrlPgDn}{CtrlPgUp}{Esc}");
  EXPECT_EQ(f.rc, 0) << f.output;
  EXPECT_FALSE(any_shows(f, "PAT PREPARER"));
  const std::vector<std::string> firms = {"ACME TAX"};
  EXPECT_EQ(key_form_names(f), firms);
}

TEST_F(SetupInstall, BillingCodesArePrintedToAFile) {
  const fs::path report = dir_ / "report.txt";
  extra_env_ = {"SYSOPEN=LPT1", "TXLPT1=file:" + report.string()};
  // AAA01 charged per form: field 4 (per line) is hidden. BBB02 leaves
  // field 3 empty, so field 4 is editable again with its choice list
  // (Space steps to "X").
  const SetupRun r =
      run({"512"},
          "{Enter}\n"
          "\"AAA01\"{F5}{Enter}\"RETURN PREPARATION\"{Enter}\"X\"{Enter}{F5}\"N\"{F5}\n"
          "\"BBB02\"{F5}{Enter}\"STATE SCHEDULE\"{Enter}{Enter}\" \"{Enter}"
          "\"10\"{Enter}\"2500\"{Enter}\"75\"{Enter}\"Y\"{F5}\n"
          "{CtrlHome}{CtrlEnd}{CtrlPgDn}{CtrlPgUp}{CtrlPgUp}\n"
          "{F7}{Esc}\n");
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_TRUE(any_shows(r, "F7=Print Codes"));
  // A file without record types: Ctrl-Home and Ctrl-End go to the first and
  // last record, Ctrl-PgDn at the last stays there, Ctrl-PgUp before the
  // first reads the first.
  const std::vector<std::string> descriptions = {"",
                                                 "RETURN PREPARATION",
                                                 "STATE SCHEDULE",
                                                 "RETURN PREPARATION",
                                                 "STATE SCHEDULE",
                                                 "RETURN PREPARATION"};
  EXPECT_EQ(key_form_names(r), descriptions);
  EXPECT_TRUE(any_shows(r, "Type:Choice - <Space> selects"));
  const std::string text = read_file(report);
  std::string body = text.substr(text.find("\r\n") + 2);  // after the printer's codes
  const std::string column =
      "   Code  Description                                   Type Up To Charge  Addl";
  const std::string expected_lines[] = {
      column,
      std::string(80, '-'),
      "   AAA01 RETURN PREPARATION                            Form   0       0       0",
      " ",
      "   BBB02 STATE SCHEDULE                                Line  10    2500      75",
  };
  size_t at = body.find(column);
  ASSERT_NE(at, std::string::npos) << text;
  for (const std::string& line : expected_lines) {
    const std::string want = (line == " " ? std::string() : line) + "\r\n";
    EXPECT_EQ(body.substr(at, want.size()), want);
    at += want.size();
  }
  EXPECT_NE(text.find("Billing Code Report"), std::string::npos);
  EXPECT_NE(text.find('\f'), std::string::npos);  // the page is closed
}

// The demo group's entities (BEDEM.BTV) through the entity format: the
// first entity at once, Ctrl-PgDn to the next, Ctrl-PgUp at the first

// F7 reads the whole billing file for the report; afterwards F4 on the
// update form, and Esc on a record just inserted, must still delete the
// record on the form, never the last one the report read.
TEST_F(SetupInstall, TheBillingReportLeavesTheDeletesToTheRecordOnTheForm) {
  extra_env_ = {"SYSOPEN=LPT1", "TXLPT1=file:" + (dir_ / "report.txt").string()};
  auto insert_code = [](const std::string& code, const std::string& description) {
    return "\"" + code + "\"{F5}{Enter}\"" + description + "\"{Enter}\"X\"{Enter}{F5}\"N\"{F5}\n";
  };
  ASSERT_EQ(run({"512"}, "{Enter}\n" + insert_code("AAA01", "FIRST CODE") +
                             insert_code("BBB02", "SECOND CODE") +
                             insert_code("CCC03", "THIRD CODE") + "{Esc}")
                .rc,
            0);
  // AAA01 printed from its update form, then deleted; A0000 inserted,
  // printed from its update form, then removed with Esc.
  const SetupRun r = run({"512"},
                         "\"AAA01\"{F5}{F7}{F4}{Tab}{Enter}\n"
                         "\"A0000\"{F5}{Enter}{F7}{Esc}{Esc}");
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_TRUE(any_shows(r, "Are you sure you want to delete this record?"));
  EXPECT_NE(read_file(dir_ / "report.txt").find("Billing Code Report"), std::string::npos);
  const SetupRun left = run({"512"}, "{CtrlHome}{CtrlPgDn}{CtrlPgDn}{CtrlPgDn}{Esc}");
  EXPECT_EQ(left.rc, 0) << left.output;
  const std::vector<std::string> expected = {"SECOND CODE", "THIRD CODE"};
  EXPECT_EQ(key_form_names(left), expected);
}
// stays there (the file is typed).
TEST_F(SetupInstall, TheDemoGroupsEntitiesAreBrowsed) {
  std::string record = read_file(system_dir() / "PTFDSC01");
  record.replace(7 * 10, 10, "DEM       ");
  std::ofstream(system_dir() / "PTFDSC01", std::ios::binary) << record;
  const SetupRun r = run({"-C"}, "{CtrlPgDn}{CtrlPgDn}{CtrlPgUp}{CtrlPgUp}{CtrlPgUp}{Esc}");
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_FALSE(any_shows(r, "Data file does not yet exist"));
  const std::vector<std::string> names = {"ADAMS, JOHN AND MARY", "BAKER, SUSAN", "CARTER, ROBERT",
                                          "BAKER, SUSAN", "ADAMS, JOHN AND MARY"};
  EXPECT_EQ(key_form_names(r), names);
  EXPECT_TRUE(any_shows(r, "[111223333]"));
}

// The editor's frame (row 3 to row ScreenRows - 3) stays whole under its
// key and update forms: the form shows its page inside the frame only.
TEST_F(SetupInstall, TheEditorsFrameStaysWholeUnderItsForms) {
  std::string bottom = "╙";
  for (int i = 0; i < 78; ++i) bottom += "─";
  bottom += "╜";
  struct Case {
    std::vector<std::string> words;
    const char* keys;  // to the key form, then to the update form
  };
  const Case cases[] = {
      {{"-F"}, "{Enter}\"0001\"{F5}{Enter}{Esc}{Esc}"},
      {{"-P"}, "{Enter}\"0001\"{F5}{Enter}{Esc}{Esc}"},
      {{"512"}, "{Enter}\"AB\"{F5}{Enter}{Esc}{Esc}"},
      {{"-C"}, "{Enter}\"123456789\"{F5}{Enter}{Esc}{Esc}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    const SetupRun r = run(c.words, c.keys);
    EXPECT_EQ(r.rc, 0) << r.output;
    int key_forms = 0;
    int update_forms = 0;
    int broken = 0;  // dumps of a form whose frame is not whole
    std::string first_broken;
    for (const Dump& d : r.dumps) {
      const bool key_form = shows(d, "^PgDn");
      const bool update_form = shows(d, "F4=Delete");
      if (!key_form && !update_form) continue;
      key_forms += key_form ? 1 : 0;
      update_forms += update_form ? 1 : 0;
      bool whole = row(d, 3).rfind("╓", 0) == 0 && row(d, 22) == bottom;
      for (size_t n = 4; n <= 21; ++n) {
        const std::string line = row(d, n);
        whole = whole && line.rfind("║", 0) == 0 && line.size() >= 3 &&
                line.compare(line.size() - 3, 3, "║") == 0;
      }
      if (!whole && broken++ == 0) {
        for (size_t n = 3; n <= 22; ++n) first_broken += row(d, n) + "\n";
      }
    }
    EXPECT_GT(key_forms, 0);
    EXPECT_GT(update_forms, 0);
    EXPECT_EQ(broken, 0) << first_broken;
  }
}

TEST_F(SetupInstall, AnEmptyCommandLineFromDosRunsTheEntityEditor) {
  // Field 198 holds an option; started from DOS without words it is not
  // used.
  std::string record = read_file(system_dir() / "PTFDSC01");
  record.replace(197 * 10, 10, "506       ");
  std::ofstream(system_dir() / "PTFDSC01", std::ios::binary) << record;
  const SetupRun r = run({}, "{Enter}\"123456789\"{F5}{Enter}{Esc}{Esc}");
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_TRUE(any_shows(r, "Entity Information"));
  EXPECT_TRUE(any_shows(r, "Key not found.  Insert new record?"));
  EXPECT_FALSE(any_shows(r, "Firm Information"));
  // At the end the screen is cleared to white on black.
  const Dump& last = r.dumps.back();
  for (size_t i = 0; i < last.text.size(); ++i) {
    EXPECT_EQ(last.text[i], std::string(80, ' ')) << "row " << i + 1;
    EXPECT_EQ(last.attrs[i],
              [] {
                std::string a;
                for (int c = 0; c < 80; ++c) a += "07";
                return a;
              }())
        << "row " << i + 1;
  }
}

std::string repeat(const std::string& key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key;
  return out;
}

TEST_F(SetupInstall, TwoWorkstationsMeetTheRecordLockAndItIsReleased) {
  ASSERT_EQ(run({"-F"}, "{Enter}\n" + insert_firm("0001", "ACME TAX", "95", "12") +
                            insert_firm("0002", "BETA CPA", "50", "6") + "{Esc}")
                .rc,
            0);
  // Workstation 01 opens firm 0002 for update and stays there, then
  // leaves it unchanged and stays on the key form. Each {Home} is one
  // more wait (one more dump): while the test does not read them, the
  // run stops on the full pipe, holding what it holds.
  const std::string hold = repeat("{Home}", 60);
  const fs::path keys = write_keys("first", "\"0002\"{F5}" + hold + "{Esc}" + hold + "{Esc}");
  HeldRun first(*this, dir_ / "first.fifo");
  ASSERT_TRUE(first.start({(system_dir() / "TXSETUP.EXE").string(), "-F"},
                          env("01", keys.string(), (dir_ / "first.fifo").string()),
                          dir_ / "first.out"));
  ASSERT_TRUE(first.read_until("F4=Delete"));  // the update form, record locked

  // Workstation 02: its first read locks firm 0001 (free); firm 0002 is
  // locked by the other workstation.
  const SetupRun locked = run({"-F"}, "\"0002\"{F5}{Enter}{Esc}", "02");
  EXPECT_EQ(locked.rc, 0) << locked.output;
  EXPECT_TRUE(any_shows(locked, "Record locked by another User"));
  EXPECT_FALSE(any_shows(locked, "F4=Delete"));
  EXPECT_FALSE(any_shows(locked, "in|use by another workstation"));

  // The first workstation leaves the record without changing it: the lock
  // is given up although it stays on the key form.
  ASSERT_TRUE(first.read_until("^PgDn"));
  const SetupRun free = run({"-F"}, "\"0002\"{F5}{Esc}{Esc}", "02");
  EXPECT_EQ(free.rc, 0) << free.output;
  EXPECT_FALSE(any_shows(free, "Record locked by another User"));
  EXPECT_TRUE(any_shows(free, "F4=Delete"));
  EXPECT_EQ(first.finish(), 0);
}

TEST_F(SetupInstall, TheFirstReadAsksToRetryWhileTheFirstRecordIsLocked) {
  ASSERT_EQ(run({"-F"}, "{Enter}\n" + insert_firm("0001", "ACME TAX", "95", "12") + "{Esc}").rc, 0);
  const fs::path keys = write_keys("first", "\"0001\"{F5}" + repeat("{Home}", 60) + "{Esc}{Esc}");
  HeldRun first(*this, dir_ / "first.fifo");
  ASSERT_TRUE(first.start({(system_dir() / "TXSETUP.EXE").string(), "-F"},
                          env("01", keys.string(), (dir_ / "first.fifo").string()),
                          dir_ / "first.out"));
  ASSERT_TRUE(first.read_until("F4=Delete"));
  // Retry meets the lock again; Cancel ends the run with nothing shown.
  const SetupRun second = run({"-F"}, "{Enter}{Tab}{Enter}", "02");
  EXPECT_EQ(second.rc, 0) << second.output;
  EXPECT_GE(find_dump(second.dumps, "use by another workstation."), 0);
  EXPECT_GE(find_dump(second.dumps, "Do you wish to retry or cancel?"), 0);
  EXPECT_FALSE(any_shows(second, "^PgDn"));
  EXPECT_EQ(first.finish(), 0);
}

// Workstation 02 finds the firm file missing and asks whether to create
// it; while the question is open, workstation 01 creates the file, adds a
// firm and leaves. 02's answer then opens the file 01 made, firm and all:
// it is never made again empty.
TEST_F(SetupInstall, AFileAnotherWorkstationMadeWhileTheQuestionWasOpenIsKept) {
  const std::string hold = repeat("{Home}", 100);  // waits at the question
  const fs::path keys = write_keys("second", hold + "{Enter}\"0001\"{F5}{Esc}{Esc}");
  HeldRun second(*this, dir_ / "second.fifo");
  ASSERT_TRUE(second.start({(system_dir() / "TXSETUP.EXE").string(), "-F"},
                           env("02", keys.string(), (dir_ / "second.fifo").string()),
                           dir_ / "second.out"));
  ASSERT_TRUE(second.read_until("Data file does not yet exist, do you wish to create it?"));

  const SetupRun first =
      run({"-F"}, "{Enter}\n" + insert_firm("0001", "ACME TAX", "95", "12") + "{Esc}");
  ASSERT_EQ(first.rc, 0) << first.output;
  ASSERT_TRUE(any_shows(first, "Data file does not yet exist, do you wish to create it?"));

  ASSERT_TRUE(second.read_until("^PgDn")) << second.seen();     // the key form, on the file
  ASSERT_TRUE(second.read_until("ACME TAX")) << second.seen();  // firm 0001 read back
  EXPECT_EQ(second.finish(), 0);
  EXPECT_EQ(second.seen().find("Error opening data file"), std::string::npos);
  const std::vector<std::string> pf =
      records_of(dir_ / "inst/c", "C:\\VELTAX\\PTPG92\\PTFSPF32.BTV", 256);
  ASSERT_EQ(pf.size(), 1u);
  EXPECT_EQ(pf[0].substr(0, 13), "F0001ACME TAX");
}

// F1 opens help topic GN001 for firms, GN002 for preparers; the entity
// editor has no help number and no F1.
TEST_F(SetupInstall, F1ShowsTheTopicOfTheEditorRun) {
  const SetupRun firm = run({"-F"}, "{Enter}{F1}{Esc}{Esc}");
  EXPECT_EQ(firm.rc, 0) << firm.output;
  EXPECT_TRUE(any_shows(firm, "F1=Help"));
  EXPECT_TRUE(any_shows(firm, "FIRM INFORMATION"));
  const SetupRun entity = run({"-C"}, "{Enter}{F1}{Esc}");
  EXPECT_EQ(entity.rc, 0) << entity.output;
  EXPECT_TRUE(any_shows(entity, "^PgDn"));
  EXPECT_FALSE(any_shows(entity, "F1=Help"));
  EXPECT_FALSE(any_shows(entity, "HELP"));
}

TEST_F(SetupInstall, ABlankKeyIsNeverOfferedForInsertion) {
  const SetupRun r = run({"-F"}, "{Enter}{F5}\"    \"{F5}{Esc}");
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_FALSE(any_shows(r, "Key not found.  Insert new record?"));
  EXPECT_FALSE(any_shows(r, "F4=Delete"));
}

// From the menu stand-in: each option of the set-up program runs with the
// number in field 198 and hands control back to the menu, which comes up
// again and ends the day.
TEST_F(SetupInstall, EveryOptionRunsFromTheMenuAndReturnsToIt) {
  struct Case {
    const char* number;
    const char* keys;   // in TXSETUP
    const char* shown;  // what TXSETUP showed
  };
  const Case cases[] = {
      {"506", "{Esc}", "Firm Information"},   {"508", "{Esc}", "Preparer Information"},
      {"512", "{Esc}", "Billing Codes"},      {"1112", "{Esc}", "Entity Information"},
      {"503", "{Esc}", "Security Passwords"}, {"507", "{Esc}", "Select State"},
      {"34", "{Esc}", "Installed States:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const fs::path journal = dir_ / (std::string("journal") + c.number);
    extra_env_ = {"TXMENUJOURNAL=" + journal.string()};
    const std::string name = std::string("menu") + c.number;
    const fs::path keys =
        write_keys(name, std::string("\"") + c.number + "\"{Enter}" + c.keys + "\"E\"{Enter}");
    const fs::path dump = dir_ / (name + ".dump");
    const int rc =
        wait_exit(spawn({(dir_ / "inst/c/VELTAX/TXPG92/TXSYMENU.EXE").string()},
                        env("01", keys.string(), dump.string()), dir_ / (name + ".out")));
    EXPECT_EQ(rc, 0) << read_file(dir_ / (name + ".out"));
    const std::vector<Dump> dumps = screen_dumps::parse_dumps(read_file(dump));
    EXPECT_GE(find_dump(dumps, c.shown), 0);
    const std::string lines = read_file(journal);
    const std::string to = std::string("to C:\\VELTAX\\PTPG92\\TXSETUP.EXE function ") + c.number;
    EXPECT_NE(lines.find(to + "\nstart operator="), std::string::npos) << lines;
    EXPECT_NE(lines.find("end of day"), std::string::npos) << lines;
    // The menu's own screen came up again after the option.
    const int option = find_dump(dumps, c.shown);
    EXPECT_GE(find_dump(dumps, "E  End of day", option), 0);
  }
}

}  // namespace
}  // namespace setup_test
