// End-to-end tests of the selections window in TXSIGNON, headless on
// installations written by mkinstall (operators JRS and MKT, groups ACM
// and SMI, the D0 files of FD, NY, NJ and CT): picking an operator and a
// group from the lists and the operator's configuration that follows,
// creating an operator and a group in a directory not made yet, and
// drives that are invalid or not ready.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tests/e2e/signon/signon_fixture.h"
#include "tests/support/held_run.h"
#include "tests/support/record_files.h"

namespace {

using namespace signon_test;

// Every record of a record-manager file of the installation, in key order.
std::vector<std::string> records(const Installation& inst, const std::string& dos_name) {
  EXPECT_EQ(platform::dos::set_drive_map("C=" + inst.c().string()), 0);
  return test_support::records_in_key_order(dos_name, 204, 3);
}

std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Two workstations sign on at once as the same new operator (a command
// line each): either may find the configuration file missing and create
// it, either may find a record missing and add it. Both reach the menu,
// and the operator's records are complete.
TEST(SignOnConfiguration, TwoWorkstationsSignOnAsOneNewOperatorAtOnce) {
  constexpr int kAtMenu = 3;  // the menu waits on its first screen, the script used up
  Installation inst("two-new");
  fs::copy_file(inst.ws_file(), inst.system() / "PTFDSC02");
  for (const std::string op : {"NA1", "NA2", "NA3", "NA4"}) {
    SCOPED_TRACE(op);
    const pid_t one = inst.start({op, "C123", "3"}, "", {}, "01");
    const pid_t two = inst.start({op, "C123", "3"}, "", {}, "02");
    const Result r1 = inst.finish(one, "01");
    const Result r2 = inst.finish(two, "02");
    EXPECT_EQ(r1.exit_code, kAtMenu) << r1.err;
    EXPECT_EQ(r2.exit_code, kAtMenu) << r2.err;
    EXPECT_FALSE(shows(r1.dumps, "PROGRAM EXCEPTION"));
    EXPECT_FALSE(shows(r2.dumps, "PROGRAM EXCEPTION"));
    EXPECT_EQ(records(inst, "C:\\VELTAX\\PTPG92\\PTCFG" + op + ".BTV").size(), 9u);
    // Both workstations are free for the next round.
    for (const char* ws : {"PTFDSC01", "PTFDSC02"}) inst.set_field(inst.system() / ws, 126, "");
  }
}

// "E" {Enter} leaves the menu stand-in at the end.
TEST(SignOnSelections, PicksAnOperatorAndAGroupAndFillsTheConfiguration) {
  Installation inst("pick");
  const Result r = inst.run({}, "{Down} {Enter} {Enter} {End} {Enter} \"E\" {Enter}");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(shows(r.dumps, "Sign On and Tax Group Selections"));
  EXPECT_TRUE(shows(r.dumps, "Operators"));
  EXPECT_EQ(first_line(r.journal), "start operator=MKT queue=0/0 entries=");
  EXPECT_EQ(field(inst.ws_record(), 21), "MKT");
  EXPECT_EQ(field(inst.ws_record(), 8), "SMI");
  EXPECT_EQ(field(inst.ws_record(), 55), "C");

  // The configuration from the D0 files: pass 0 for the federal entry and
  // every installed state, passes 1 to 4 for the federal entry.
  const std::vector<std::string> all = records(inst, "C:\\VELTAX\\PTPG92\\PTCFGMKT.BTV");
  std::vector<std::string> keys;
  for (const std::string& rec : all) keys.push_back(rec.substr(0, 3));
  EXPECT_EQ(keys, (std::vector<std::string>{"0CT", "0FD", "0NJ", "0NY", "0PO", "1FD", "2FD", "3FD",
                                            "4FD"}));
  ASSERT_EQ(all.size(), 9u);
  const std::string ny_d0 = read_file(inst.system() / "PTNYD032");
  EXPECT_EQ(all[3].substr(4), ny_d0.substr(6201, 200));
  const std::string fd3 = read_file(inst.system() / "PTFDD332");
  EXPECT_EQ(all[7].substr(4), fd3.substr(6201, 200));
  // The processing options' defaults, then NULs.
  std::string po(25, '\0');
  po.replace(0, 4, "0PO3");
  po[7] = '1';
  po[8] = 'C';
  po.replace(9, 4, " X  ");
  po[13] = '\xFF';
  po.replace(14, 3, "CX ");
  po[18] = '\x04';
  po.replace(19, 3, "   ");
  EXPECT_EQ(all[4], po + std::string(179, '\0'));
}

TEST(SignOnSelections, CreatesAnOperatorAndAGroupInANewDirectory) {
  Installation inst("create");
  // The group data directory does not exist yet.
  inst.set_field(inst.ws_file(), 54, "\\PTNW92");
  const Result r = inst.run({},
                            "\"NEW\" {Enter} {Enter}"   // operator NEW: create
                            " {Enter}"                  // the drive
                            " \"GRP\" {Enter} {Enter}"  // group GRP: create
                            " \"E\" {Enter}");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(shows(r.dumps, "Operator NEW does")) << r.dumps;
  EXPECT_TRUE(shows(r.dumps, "not exist, create?"));
  EXPECT_TRUE(shows(r.dumps, "Tax Group GRP does"));
  EXPECT_TRUE(fs::exists(inst.system() / "PTCFGNEW.BTV"));
  EXPECT_TRUE(fs::exists(inst.c() / "VELTAX" / "PTNW92" / "BEGRP.BTV"));
  EXPECT_EQ(field(inst.ws_record(), 21), "NEW");
  EXPECT_EQ(field(inst.ws_record(), 8), "GRP");
  EXPECT_EQ(records(inst, "C:\\VELTAX\\PTPG92\\PTCFGNEW.BTV").size(), 9u);
}

// Workstation 02 asks whether to create group GRP; while the question is
// open, workstation 01 creates the group and an entity goes into it. 02's
// OK then takes the group that is there now (no "Exists" box), and the
// entity stays.
TEST(SignOnSelections, AGroupAnotherWorkstationMadeWhileTheQuestionWasOpenIsTaken) {
  Installation inst("group-race");
  fs::copy_file(inst.ws_file(), inst.system() / "PTFDSC02");
  const fs::path be = inst.c() / "VELTAX" / "PTDT92" / "BEGRP.BTV";
  ASSERT_FALSE(fs::exists(be));
  std::string hold;  // each key one more wait at the question
  for (int i = 0; i < 100; ++i) hold += "{Home}";
  const fs::path keys = inst.root() / "keys-held";
  write_file(keys, "{Enter} {Enter} \"GRP\" {Enter}" + hold + "{Enter} \"E\" {Enter}");
  const fs::path fifo = inst.root() / "dump-held";
  test_support::HeldRun second(fifo);
  ASSERT_TRUE(second.start({(inst.system() / "TXSIGNON.EXE").string()},
                           inst.env(keys.string(), fifo.string(), "02"), inst.root() / "out-held"));
  ASSERT_TRUE(second.read_until("not exist, create?"));

  const Result first = inst.run({}, "{Enter} {Enter} \"GRP\" {Enter} {Enter} \"E\" {Enter}");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_TRUE(shows(first.dumps, "Tax Group GRP does"));
  ASSERT_TRUE(fs::exists(be));
  ASSERT_EQ(platform::dos::set_drive_map("C=" + inst.c().string()), 0);
  const std::string be_name = "C:\\VELTAX\\PTDT92\\BEGRP.BTV";
  {
    int16_t file_no = 0;
    int16_t len = 0;
    std::string key = be_name + " ";
    ASSERT_EQ(lib::data::BtrieveFar(0, file_no, nullptr, len, key, 0), 0);
    std::string entity = "E123456789    DOE, JANE";
    entity.resize(116, ' ');
    len = 116;
    key.assign(14, '\0');
    ASSERT_EQ(lib::data::BtrieveFar(2, file_no, entity.data(), len, key, 0), 0);
    ASSERT_EQ(lib::data::BtrieveFar(1, file_no, nullptr, len, key, 0), 0);
  }

  EXPECT_EQ(second.finish(), 0) << read_file(inst.root() / "out-held");
  EXPECT_EQ(second.seen().find("Exists"), std::string::npos);
  EXPECT_EQ(second.seen().find("Error Creating"), std::string::npos);
  EXPECT_EQ(field(read_file(inst.system() / "PTFDSC02"), 8), "GRP");
  const std::vector<std::string> entities = test_support::records_in_key_order(be_name, 404, 14);
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].substr(0, 23), "E123456789    DOE, JANE");
}

TEST(SignOnSelections, InvalidAndNotReadyDrivesAreRefused) {
  Installation inst("drives");
  const std::string drives =
      "TXDRIVES=C=" + inst.c().string() + ";G=" + inst.c().string() + ",notready";
  const Result r = inst.run({},
                            "{Enter}"                 // operator JRS
                            " \"Q\" {Enter} {Enter}"  // "Drive Q is not a valid drive"
                            " \"G\" {Enter} {Enter}"  // "Insert diskette into drive G"
                            " {Enter} {Enter}"        // C again, the first group
                            " \"E\" {Enter}",
                            {drives});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(shows(r.dumps, "Drive Q is not a valid drive")) << r.dumps;
  EXPECT_TRUE(shows(r.dumps, "Insert diskette into drive G"));
  EXPECT_EQ(field(inst.ws_record(), 55), "C");
  EXPECT_EQ(field(inst.ws_record(), 8), "ACM");
  EXPECT_EQ(first_line(r.journal), "start operator=JRS queue=0/0 entries=");
}

}  // namespace
