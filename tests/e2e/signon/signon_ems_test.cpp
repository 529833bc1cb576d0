// The expanded memory an earlier run of the workstation left: the sign-on
// frees the workstation's "TXBEW" and "TXSDF" handles whenever a driver
// is there and field 99 does not bar expanded memory, whatever page count
// it computes; other workstations keep theirs.
#include <stdlib.h>

#include "platform/ems/ems.h"
#include "tests/e2e/signon/signon_fixture.h"

namespace {

using namespace signon_test;
namespace ems = platform::ems;
using namespace std::string_literals;

constexpr int kAtMenu = 3;

struct EmsCase {
  const char* field99;  // in the workstation's record before the sign-on
  const char* rtovexp;  // the reserve: 2000 KB leaves no pages to give
  bool freed;
  const char* rule;
};

TEST(SignOnEms, OldHandlesAreFreed) {
  const EmsCase cases[] = {
      {"", "", true, "a driver and pages to give"},
      {"", "2000", true, "no pages to give: freed all the same"},
      {"-1", "", false, "field 99 below 0: expanded memory is not used"},
  };
  for (const EmsCase& c : cases) {
    SCOPED_TRACE(c.rule);
    Installation inst("ems");
    inst.set_field(inst.ws_file(), 99, c.field99);
    const std::string ems_dir = (inst.root().parent_path() / "ems").string();
    setenv("TXEMSDIR", ems_dir.c_str(), 1);
    setenv("TXEMSPAGES", "64", 1);
    setenv("WSID", "01", 1);
    ems::shutdown();
    fs::remove_all(ems_dir);
    fs::create_directories(ems_dir);
    for (const std::string& name : {"TXBEW01\0"s, "TXBEW01\1"s, "TXSDF01\0"s, "TXBEW02\0"s}) {
      uint16_t h = 0;
      ASSERT_EQ(ems::allocate(2, h), ems::kOk);
      ASSERT_EQ(ems::set_handle_name(h, name), ems::kOk);
    }
    ems::shutdown();
    std::vector<std::string> extra = {"TXEMSPAGES=64"};
    if (*c.rtovexp != '\0') extra.push_back(std::string("RTOVEXP=") + c.rtovexp);
    Result r = inst.run({"ABC", "C123", "12"}, "", extra);
    EXPECT_EQ(r.exit_code, kAtMenu) << r.err;
    uint16_t h = 0;
    const int found = ems::search_handle_name("TXBEW01\0"s, h);
    EXPECT_EQ(found == ems::kOk, !c.freed);
    EXPECT_EQ(ems::search_handle_name("TXSDF01\0"s, h) == ems::kOk, !c.freed);
    EXPECT_EQ(ems::search_handle_name("TXBEW02\0"s, h), ems::kOk);  // another workstation's
    ems::shutdown();
  }
}

}  // namespace
