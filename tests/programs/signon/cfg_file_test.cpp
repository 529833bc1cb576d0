// Tests of the operator configuration file, the empty BE file, the D0
// reader and the update of an operator's records at sign-on.
#include "programs/signon/cfg_file.h"

#include <gtest/gtest.h>

#include "lib/data/btrieve_far.h"
#include "lib/data/dc_file.h"
#include "programs/signon/code_list_btrieve.h"
#include "programs/signon/d0_file.h"
#include "tests/programs/signon/config_fixture.h"
#include "tests/support/record_files.h"

namespace {

using namespace programs::signon;
using config_test::d0_image;
using config_test::D0Entry;

// Another workstation signing on as the same operator: just before this
// one inserts the record whose key is sneak_key, it inserts that record
// itself (all 'o' after the key), as when both read "missing" at once.
lib::data::RecordManagerCall real_call = nullptr;
std::string sneak_key;
int other_workstation_first(int op, std::string& pos, uint8_t* data, uint16_t& len,
                            std::string& key, int key_no) noexcept {
  if (op % 100 == 2 && !sneak_key.empty() && data != nullptr && len >= 3 &&
      std::string(reinterpret_cast<const char*>(data), 3) == sneak_key) {
    std::string other(204, 'o');
    other.replace(0, 3, sneak_key);
    sneak_key.clear();
    uint16_t other_len = 204;
    std::string other_key = other.substr(0, 3);
    (void)real_call(2, pos, reinterpret_cast<uint8_t*>(other.data()), other_len, other_key, 0);
  }
  return real_call(op, pos, data, len, key, key_no);
}

class CfgTest : public config_test::SignOnTest {
 protected:
  // Every record of a record-manager file in key order.
  std::vector<std::string> records(const std::string& name) {
    return test_support::records_in_key_order(name, 204, 3);
  }
  std::vector<std::string> keys_of(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& r : records(name)) out.push_back(r.substr(0, 3));
    return out;
  }
  // Opens the DC file and runs the update for operator.
  ProcStatus update(const std::string& op_code) {
    int16_t dc = 0;
    std::string dc_name;
    EXPECT_EQ(lib::data::OpenCloseDCFile(dc, dc_name, lib::data::kDCReadOnly), 0);
    const ProcStatus rc = UpdateCFGRecs(op_code, dc, "");
    (void)lib::data::OpenCloseDCFile(dc, dc_name, lib::data::kDCClose);
    return rc;
  }
  std::string cfg(const std::string& op_code) { return CFGFileName(op_code); }
  // A D0 image whose flags are 1, 2, 3 ... with mark as its first byte.
  static std::string flags_image(char mark) {
    std::string b = d0_image({}, mark);
    for (int i = 0; i < 200; ++i) b[6201 + static_cast<size_t>(i)] = static_cast<char>(i + 1);
    b[6201] = mark;
    return b;
  }
  void all_d0(const std::vector<std::string>& states) {
    for (const std::string& s : states) write_d0(s, 0, flags_image(s[0]));
    for (int p = 1; p <= 4; ++p) write_d0("FD", p, flags_image(static_cast<char>('0' + p)));
  }
};

TEST_F(CfgTest, CreateAndRecordAccess) {
  std::string name = cfg("ABC");
  EXPECT_EQ(name, "C:\\VELTAX\\PTPG92\\PTCFGABC.BTV");
  ASSERT_EQ(CreateCFGFile(name), 0);
  EXPECT_EQ(CreateCFGFile(name), lib::data::kBtrFileExists);
  // An empty name is the workstation's last operator (field 21).
  std::string empty;
  ASSERT_EQ(CreateCFGFile(empty), 0);
  EXPECT_EQ(empty, cfg("JRS"));

  int16_t file_no = 0;
  ASSERT_EQ(OpenCloseCFGFile(0, file_no, name, kCFGOpen), 0);
  std::string rec(204, 'x');
  EXPECT_EQ(GetCFGRecord(file_no, "NY", "0", 0, rec), lib::data::kBtrKeyNotFound);
  EXPECT_EQ(rec, std::string(204, 'x'));  // a failed read leaves the buffer
  ASSERT_EQ(PutCFGRecord(file_no, "NY", "0", rec), 0);
  rec[10] = 'y';
  ASSERT_EQ(PutCFGRecord(file_no, "NY", "0", rec), 0);  // now an update
  std::string back;
  ASSERT_EQ(GetCFGRecord(file_no, "NY", "0", 1, back), 0);
  EXPECT_EQ(back.substr(0, 3), "0NY");
  EXPECT_EQ(back[10], 'y');

  // The processing options: 25 bytes in, NULs after; a read of the first
  // 25 bytes of the 204 stored is no error.
  ASSERT_EQ(PutPORecord(file_no, "xxx" + std::string(22, 'p')), 0);
  ASSERT_EQ(PutPORecord(file_no, "xxx" + std::string(22, 'q')), 0);
  std::string po;
  ASSERT_EQ(GetPORecord(file_no, 0, po), 0);
  EXPECT_EQ(po, "0PO" + std::string(22, 'q'));
  std::string cv;
  EXPECT_EQ(GetCVRecord(file_no, 0, cv), lib::data::kBtrKeyNotFound);
  ASSERT_EQ(PutCVRecord(file_no, "---CV-DATA"), 0);
  ASSERT_EQ(GetCVRecord(file_no, 0, cv), 0);
  EXPECT_EQ(cv, "0CVCV-DATA    ");
  EXPECT_EQ(OpenCloseCFGFile(0, file_no, name, 7), 19001);
  ASSERT_EQ(OpenCloseCFGFile(0, file_no, name, kCFGClose), 0);

  const std::vector<std::string> all = records(name);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], "0CVCV-DATA" + std::string(194, ' '));
  EXPECT_EQ(all[2], "0PO" + std::string(22, 'q') + std::string(179, '\0'));
}

TEST_F(CfgTest, OpenWithEmptyNameFollowsField105) {
  std::string name = cfg("JRS");
  ASSERT_EQ(CreateCFGFile(name), 0);
  int16_t file_no = 0;
  std::string empty;
  ASSERT_EQ(OpenCloseCFGFile(0, file_no, empty, kCFGOpen), 0);
  EXPECT_EQ(empty, name);
  ASSERT_EQ(OpenCloseCFGFile(0, file_no, empty, kCFGClose), 0);
  ui_test::set_field(105, ".12");
  empty.clear();
  EXPECT_EQ(OpenCloseCFGFile(0, file_no, empty, kCFGOpen), lib::data::kBtrFileNotFound);
  EXPECT_EQ(empty, "C:\\VELTAX\\PTPG92\\PTC12JRS.BTV");
}

TEST_F(CfgTest, CreateBEFileMakesAnEmptyVariableLengthFile) {
  ASSERT_EQ(CreateBEFile("C:\\VELTAX\\PTDT92\\", "ABC", ""), 0);
  EXPECT_EQ(CreateBEFile("C:\\VELTAX\\PTDT92\\", "ABC", ""), lib::data::kBtrFileExists);
  int16_t file_no = 0;
  std::string key = "C:\\VELTAX\\PTDT92\\BEABC.BTV ";
  int16_t len = 0;
  ASSERT_EQ(lib::data::BtrieveFar(0, file_no, nullptr, len, key, 0), 0);
  std::string stat;
  ASSERT_EQ(BtrieveStat(file_no, stat), 0);
  EXPECT_EQ(lib::system::get_u16_le(stat, 0), 116);     // record length
  EXPECT_EQ(lib::system::get_u16_le(stat, 6), 0);       // no records
  EXPECT_EQ(stat[10] & 1, 1);                           // variable length
  EXPECT_EQ(lib::system::get_u16_le(stat, 18), 14);     // key 0: 14 bytes
  EXPECT_EQ(lib::system::get_u16_le(stat, 20) & 3, 2);  // unique, modifiable
  (void)lib::data::BtrieveFar(1, file_no, nullptr, len, key, 0);
}

// ---------------------------------------------------------------- D0 reader

TEST_F(CfgTest, D0OpenRules) {
  int16_t no = 0;
  std::string name;
  std::string state;
  std::string pass;
  EXPECT_EQ(OpenCloseD0File(no, name, 4, state, pass), -1);
  pass = "5";
  EXPECT_EQ(OpenCloseD0File(no, name, 0, state, pass), -1);
  pass.clear();
  // Defaults: the home state and the default pass, handed back.
  EXPECT_EQ(OpenCloseD0File(no, name, 0, state, pass), 53);
  EXPECT_EQ(state, "NY");
  EXPECT_EQ(pass, "1");
  EXPECT_EQ(name, "C:\\VELTAX\\PTPG92\\PTNYD132");
  EXPECT_EQ(no, 0);
  write_d0("NY", 1, d0_image({}).substr(0, 8000));
  ASSERT_EQ(OpenCloseD0File(no, name, 0, state, pass), 0);
  std::string byte;
  std::string flags;
  EXPECT_EQ(GetD0Flags(no, byte, flags, 2), 62);  // shorter than the block
  EXPECT_EQ(GetD0Flags(no, byte, flags, 2), 0);   // blanks until closed
  EXPECT_EQ(flags, std::string(200, ' '));
  EXPECT_EQ(OpenCloseD0File(no, name, kD0Close, state, pass), 0);
}

TEST_F(CfgTest, D0FlagsTablesAndFind) {
  write_d0("NJ", 0,
           d0_image({{3, "FORM 3", 0x08, 1003, "F3"},
                     {7, "WORKSHEET 7", 0x18, -7, "W7"},
                     {9, "DETAIL 9", 0x30, 70000, "D9"},
                     {11, "", 0x00, 1011, "X"}},
                    'Q'));
  int16_t no = 0;
  std::string name;
  std::string state = "NJ";
  std::string pass = "0";
  ASSERT_EQ(OpenCloseD0File(no, name, 0, state, pass), 0);
  std::string byte;
  std::string flags = "untouched";
  ASSERT_EQ(GetD0Flags(no, byte, flags, 1), 0);
  EXPECT_EQ(byte, "Q");
  EXPECT_EQ(flags, "untouched");  // mode 1: the byte alone
  ASSERT_EQ(GetD0Flags(no, byte, flags, 2), 0);
  ASSERT_EQ(flags.size(), 200u);
  EXPECT_EQ(flags[6], '\x18');
  std::string bytes;
  std::string ids;
  ASSERT_EQ(GetD0Tables(no, bytes, flags, ids), 0);
  EXPECT_EQ(bytes.substr(0, 3), "abc");
  EXPECT_EQ(ids.size(), 800u);
  EXPECT_EQ(lib::system::get_le(ids, 8, 4), 1003u);

  struct Case {
    int32_t id;
    int16_t index;
    const char* kind;
  };
  const Case cases[] = {
      {1003, 3, "F"},   {-7, 7, "W"}, {70000, 9, "D"},  // bit 6 wins over bit 5
      {1011, 11, ""},                                   // a blank name has no kind
      {424242, 0, "?"},                                 // none: index 0, kind as it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    int16_t index = -5;
    std::string found = "?";
    std::string kind = "?";
    ASSERT_EQ(FindD0Entry(no, c.id, index, found, kind), 0);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(kind, c.kind);
    if (c.index == 3) {
      EXPECT_EQ(found, "FORM 3" + std::string(24, ' '));
    }
  }
  EXPECT_EQ(OpenCloseD0File(no, name, kD0Close, state, pass), 0);
}

TEST_F(CfgTest, D0IteratorsRunRoundAndKeepTheirOwnPositions) {
  write_d0(
      "NY", 0,
      d0_image({{2, "A", 0x08, 0, "CODE1 "}, {5, "B", 0x00, 0, "C2"}, {8, "C", 0x10, 0, "W"}}));
  int16_t no = 0;
  // A name given is used as it is; the state only starts the ids.
  std::string name = "C:\\VELTAX\\PTPG92\\PTNYD032";
  std::string state = "ny ";
  std::string pass = "0";
  ASSERT_EQ(OpenCloseD0File(no, name, 0, state, pass), 0);
  std::string entry;
  std::string id;
  int16_t index = 0;
  // One entry with bit 4 and neither 5 nor 6: found, then none, then again.
  for (int16_t expected : {2, -1, 2}) {
    ASSERT_EQ(NextD0FlagForm(no, entry, index, id), 0);
    EXPECT_EQ(index, expected);
  }
  EXPECT_EQ(id, "NYCODE1");
  ASSERT_EQ(NextD0Form(no, entry, index, id), 0);
  EXPECT_EQ(index, 2);
  ASSERT_EQ(NextD0Form(no, entry, index, id), 0);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(id, "NYC2");
  ASSERT_EQ(NextD0WForm(no, entry, index, id), 0);
  EXPECT_EQ(index, 8);
  ASSERT_EQ(NextD0WForm(no, entry, index, id), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(entry, "");
  EXPECT_EQ(id, "");
  ASSERT_EQ(NextD0Form(no, entry, index, id), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(OpenCloseD0File(no, name, kD0Close, state, pass), 0);
}

// ---------------------------------------------------------------- update

TEST_F(CfgTest, NewOperatorGetsEveryRecordAndTheOptionDefaults) {
  write_dc({"NY", "NJ"});
  all_d0({"FD", "NY", "NJ"});
  std::string name = cfg("ABC");
  ASSERT_EQ(CreateCFGFile(name), 0);
  ASSERT_EQ(update("ABC"), 0);
  EXPECT_EQ(keys_of(name),
            (std::vector<std::string>{"0FD", "0NJ", "0NY", "0PO", "1FD", "2FD", "3FD", "4FD"}));
  const std::vector<std::string> all = records(name);
  std::string expected_nj = flags_image('N').substr(6201, 200);
  EXPECT_EQ(all[1].substr(4), expected_nj);
  EXPECT_EQ(all[4].substr(4), flags_image('1').substr(6201, 200));
  // 0PO: field 15 has no "1" in character 2, the system drive is C.
  std::string po(25, '\0');
  po.replace(0, 3, "0PO");
  po[3] = '3';
  po[7] = '1';
  po[8] = 'C';
  po.replace(9, 4, " X  ");
  po[13] = '\xFF';
  po.replace(14, 3, "CX ");
  po[18] = '\x04';
  po.replace(19, 3, "   ");
  EXPECT_EQ(all[3], po + std::string(179, '\0'));
  EXPECT_EQ(reports(), "");
}

TEST_F(CfgTest, SecondSignOnWritesOnlyTheEPRecords) {
  write_dc({"NY", "EP"});
  all_d0({"FD", "NY", "EP"});
  std::string name = cfg("ABC");
  ASSERT_EQ(CreateCFGFile(name), 0);
  ASSERT_EQ(update("ABC"), 0);
  // The D0 files change; only "EP" follows them.
  write_d0("NY", 0, flags_image('z'));
  write_d0("EP", 0, flags_image('z'));
  write_d0("FD", 2, flags_image('z'));
  ASSERT_EQ(update("ABC"), 0);
  const std::vector<std::string> all = records(name);
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[0].substr(0, 3), "0EP");
  EXPECT_EQ(all[0][4], 'z');
  EXPECT_EQ(all[2].substr(0, 3), "0NY");
  EXPECT_EQ(all[2][4], 'N');
  EXPECT_EQ(all[5].substr(0, 3), "2FD");
  EXPECT_EQ(all[5][4], '2');
}

TEST_F(CfgTest, MissingD0WarnsOnlyForTheHomeStateOrWithoutField105) {
  struct Case {
    const char* f105;
    const char* missing_state;
    int boxes;
  };
  const Case cases[] = {
      {"", "NJ", 1},     // no field 105: every missing state warns
      {".01", "NJ", 0},  // with field 105 only the home state warns
      {".01", "NY", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.f105) + c.missing_state);
    ui_test::set_field(105, c.f105);
    std::filesystem::remove_all(root_ / "VELTAX" / "PTPG92");
    std::filesystem::create_directories(root_ / "VELTAX" / "PTPG92");
    write_dc({"NY", "NJ"});
    for (std::string s : {"FD", "NY", "NJ"}) {
      if (s != c.missing_state)
        write_host("VELTAX/PTPG92/PT" + s + "D032" + c.f105, flags_image('s'));
    }
    for (int p = 1; p <= 4; ++p)
      write_host("VELTAX/PTPG92/PTFDD" + std::to_string(p) + "32" + c.f105, flags_image('f'));
    std::string name = cfg("ABC");
    ASSERT_EQ(CreateCFGFile(name), 0);
    ui_test::keys.assign(3, ui_test::kEnter);
    int boxes = 0;
    ui_test::on_wait = [&boxes] {
      if (ui_test::row_text(11).find("Default Configuration for state") != std::string::npos ||
          ui_test::row_text(10).find("Default Configuration for state") != std::string::npos ||
          ui_test::row_text(12).find("Default Configuration for state") != std::string::npos)
        ++boxes;
    };
    ASSERT_EQ(update("ABC"), 0);
    ui_test::on_wait = nullptr;
    EXPECT_EQ(static_cast<int>(3 - ui_test::keys.size()), c.boxes);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(keys_of(name).size(), 7u);  // the state without a D0 file is skipped
  }
}

TEST_F(CfgTest, OptionDefaultsWhenField15MarksTheFirstKind) {
  ui_test::set_field(15, " 1");
  write_dc({});
  all_d0({"FD"});
  std::string name = cfg("ABC");
  ASSERT_EQ(CreateCFGFile(name), 0);
  ASSERT_EQ(update("ABC"), 0);
  const std::vector<std::string> all = records(name);
  ASSERT_EQ(all.size(), 6u);
  const std::string& po = all[1];
  EXPECT_EQ(po.substr(0, 4), "0PO1");
  EXPECT_EQ(po.substr(10, 2), " X");
  EXPECT_EQ(po[14], 'L');
}

TEST_F(CfgTest, ARecordAnotherWorkstationAddedMeanwhileIsNoError) {
  write_dc({"NY"});
  all_d0({"FD", "NY"});
  const char* const keys[] = {"0NY", "3FD", "0PO"};
  for (const char* k : keys) {
    SCOPED_TRACE(k);
    std::string name = cfg("ABC");
    std::filesystem::remove(root_ / "VELTAX" / "PTPG92" / "PTCFGABC.BTV");
    std::filesystem::remove(root_ / "VELTAX" / "TXPG92" / "WK1234__.TMP");  // the reports
    ASSERT_EQ(CreateCFGFile(name), 0);
    sneak_key = k;
    real_call = lib::data::set_record_manager_call(other_workstation_first);
    const ProcStatus rc = update("ABC");
    (void)lib::data::set_record_manager_call(real_call);
    EXPECT_EQ(sneak_key, "");  // the other workstation did add it
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(reports(), "");
    EXPECT_EQ(keys_of(name),
              (std::vector<std::string>{"0FD", "0NY", "0PO", "1FD", "2FD", "3FD", "4FD"}));
    // The record is this sign-on's, as a record found by the read would be.
    for (const std::string& r : records(name)) {
      if (r.substr(0, 3) == k) {
        EXPECT_EQ(r.find("ooo"), std::string::npos) << r;
      }
    }
  }
}

TEST_F(CfgTest, FailuresStopTheUpdateAndAreReported) {
  write_dc({"NY"});
  all_d0({"FD", "NY"});
  // No CFG file: the open fails.
  EXPECT_EQ(update("ZZZ"), lib::data::kBtrFileNotFound);
  EXPECT_NE(reports().find("Error opening C:\\VELTAX\\PTPG92\\PTCFGZZZ.BTV"), std::string::npos);
  // A D0 file that cannot be read whole: two reports, and nothing after it.
  write_d0("NY", 0, "short");
  std::string name = cfg("ABC");
  ASSERT_EQ(CreateCFGFile(name), 0);
  EXPECT_EQ(update("ABC"), 62);
  EXPECT_NE(reports().find("Error accessing D0:C:\\VELTAX\\PTPG92\\PTNYD032"), std::string::npos);
  EXPECT_NE(reports().find("Error updating C:\\VELTAX\\PTPG92\\PTCFGABC.BTV"), std::string::npos);
  EXPECT_EQ(keys_of(name), (std::vector<std::string>{"0FD"}));
}

}  // namespace
