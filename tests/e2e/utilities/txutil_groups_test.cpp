// Delete Work Files with groups (TXUTIL headless): one group and several
// from the Select Group screen, NODEL, and on a network drive the warning
// for a group whose entity file shows a calculation running elsewhere.
// The fixture: groups ACM and SMI with returns 001 and 002; ACM's entity
// file holds a calculation lock; drive F: is the same disk as a network
// drive (the folder of C:\VELTAX, see txutil_run.h).
#include <fstream>
#include <string>

#include "txutil_run.h"

namespace {

using namespace txutil_run;
using screen_dumps::find_dump;
using screen_dumps::shows;

const char* kCalcFiles[] = {"PTWK92/PLACM001.TMP", "PTWK92/AOACM002.PRE", "PTWK92/BCACM_01.TMP",
                            "PTLW92/SPACM001.TMP", "PTLW92/PTEOVACM"};
const char* kSavedFiles[] = {"PTLW92/SVACM001.BTV", "PTLW92/SVACM002.PRE", "PTLW92/PTEFTACM"};

std::string xyz(std::string path) {
  return path.replace(path.find("ACM"), 3, "SMI");
}

TEST_F(TxUtil, CalculationWorkfilesOfOneGroup) {
  const Result r = run({"401"}, "\"X\"{F5} {Tab}{Enter}{F5}");
  ends_on_menu_message(r);
  EXPECT_GE(find_dump(r.dumps, "Select Workfiles to Delete"), 0);
  for (const char* f : kCalcFiles) {
    EXPECT_FALSE(has(std::string("VELTAX/") + f)) << f;
    EXPECT_TRUE(has("VELTAX/" + xyz(f))) << xyz(f);
  }
  for (const char* f : kSavedFiles) EXPECT_TRUE(has(std::string("VELTAX/") + f)) << f;
  EXPECT_TRUE(has("VELTAX/PTWK92/BCACM_02.TMP"));  // another workstation's
}

TEST_F(TxUtil, BothKindsOfSeveralGroups) {
  const Result r = run({"401"}, "\"X\"{Tab}\"X\"{F5} {Tab}{Enter}{Enter}{F5}");
  ends_on_menu_message(r);
  for (const char* f : kCalcFiles) {
    EXPECT_FALSE(has(std::string("VELTAX/") + f)) << f;
    EXPECT_FALSE(has("VELTAX/" + xyz(f))) << xyz(f);
  }
  for (const char* f : kSavedFiles) {
    EXPECT_FALSE(has(std::string("VELTAX/") + f)) << f;
    EXPECT_FALSE(has("VELTAX/" + xyz(f))) << xyz(f);
  }
  EXPECT_TRUE(has("VELTAX/PTWK92/WKVERS01.TMP"));  // system work files not chosen
}

TEST_F(TxUtil, NodelKeepsTheSetsButNotTheRest) {
  const Result r =
      run({"401"}, "\"X\"{Tab}\"X\"{Tab}\"X\"{Tab}\"X\"{F5} {Tab}{Enter}{F5}", {"NODEL=1"});
  ends_on_menu_message(r);
  for (const char* f : kCalcFiles) EXPECT_TRUE(has(std::string("VELTAX/") + f)) << f;
  for (const char* f : kSavedFiles) EXPECT_TRUE(has(std::string("VELTAX/") + f)) << f;
  EXPECT_FALSE(has("VELTAX/PTWK92/BECON01.BTV"));
  EXPECT_FALSE(has("VELTAX/PTWK92/WKVERS01.TMP"));
}

// Drive F: is a network drive: ACM's calculation lock brings the warning;
// "No" keeps its files, "Yes" deletes them. SMI has no lock: no warning.
TEST_F(TxUtil, CalculationLockWarningOnANetworkDrive) {
  const char* choose_both_on_f = "\"X\"{F5} \"F\"{Tab}{Enter}{Enter}{F5}";
  Result r = run({"401"}, std::string(choose_both_on_f) + "{Tab}{Enter}");  // "No"
  ends_on_menu_message(r);
  const int w = find_dump(r.dumps, "One or more TINs in group ACM has an active calc lock");
  ASSERT_GE(w, 0);
  EXPECT_TRUE(shows(r.dumps[static_cast<size_t>(w)], "Do you still wish to delete this group?"));
  EXPECT_TRUE(shows(r.dumps[static_cast<size_t>(w)], "<Yes>"));
  EXPECT_LT(find_dump(r.dumps, "group SMI"), 0);
  EXPECT_TRUE(has("VELTAX/PTWK92/PLACM001.TMP"));
  EXPECT_FALSE(has("VELTAX/PTWK92/PLSMI001.TMP"));
  r = run({"401"}, std::string("\"X\"{F5} \"F\"{Tab}{Enter}{F5}") + "{Enter}");  // "Yes"
  ends_on_menu_message(r);
  EXPECT_FALSE(has("VELTAX/PTWK92/PLACM001.TMP"));
}

TEST_F(TxUtil, MissingEntityFileOnANetworkDriveAsksToo) {
  fs::remove(c_ / "VELTAX/PTDT92/BESMI.BTV");
  const Result r = run({"401"}, "\"X\"{F5} \"F\"{Tab}{Down}{Enter}{F5}{Tab}{Enter}");  // SMI; "No"
  ends_on_menu_message(r);
  EXPECT_GE(find_dump(r.dumps, "(BEstatus= 19012)"), 0);
  EXPECT_GE(find_dump(r.dumps, "at this time for group SMI."), 0);
  EXPECT_TRUE(has("VELTAX/PTWK92/PLSMI001.TMP"));
  EXPECT_TRUE(has("VELTAX/PTWK92/PLACM001.TMP"));
}

// A drive whose work directory does not exist has no work files: the
// empty scan's message, the cursor back on the drive field, not a sort
// error that reads as a full disk.
TEST_F(TxUtil, ADriveWithoutTheWorkDirectoryHasNoWorkFiles) {
  fs::create_directories(dir_ / "g");
  const std::string drives = "TXDRIVES=C=" + c_.string() + ";G=" + (dir_ / "g").string();
  const Result r = run({"401"}, "\"X\"{F5} \"G\"{Tab}{Enter}{Esc}", {drives});
  ends_on_menu_message(r);
  const int w = find_dump(r.dumps, "No work files exist on G.");
  ASSERT_GE(w, 0);
  EXPECT_TRUE(shows(r.dumps[static_cast<size_t>(w)], "Please enter another drive."));
  EXPECT_LT(find_dump(r.dumps, "Error Sorting List"), 0);
  EXPECT_TRUE(has("VELTAX/PTWK92/PLACM001.TMP"));
}

// A full list of 32,767 groups: ACM, SMI and 32,765 more, one work file
// each. The first group in key order ("000") is marked and deleted; the
// walk over the list reaches its last item and stops there.
TEST_F(TxUtil, AFullListOfGroups) {
  const std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
  int made = 0;
  std::string last;
  for (char a : chars)
    for (char b : chars)
      for (char c : chars) {
        const std::string group{a, b, c};
        if (made == 32765 || group == "ACM" || group == "SMI") continue;
        std::ofstream empty_file(c_ / ("VELTAX/PTWK92/PL" + group + "001.TMP"));
        last = group;
        ++made;
      }
  ASSERT_EQ(made, 32765);
  const Result r = run({"401"}, "\"X\"{F5} {Tab}{Enter}{F5}");
  ends_on_menu_message(r);
  EXPECT_LT(find_dump(r.dumps, "PROGRAM EXCEPTION"), 0);
  EXPECT_LT(find_dump(r.dumps, "Error processing list"), 0);
  EXPECT_FALSE(has("VELTAX/PTWK92/PL000001.TMP"));
  EXPECT_TRUE(has("VELTAX/PTWK92/PL001001.TMP"));
  EXPECT_TRUE(has("VELTAX/PTWK92/PLACM001.TMP"));
  EXPECT_TRUE(has("VELTAX/PTWK92/PL" + last + "001.TMP"));
}

}  // namespace
