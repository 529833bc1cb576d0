// The menu stand-in's function field: only a function number as typed, all
// digits, hands over; a number with anything before or after it is no
// function, so a slip of the hand never starts a program.
#include "tests/e2e/signon/signon_fixture.h"

namespace {

using namespace signon_test;

TEST(MenuChoice, OnlyDigitsChooseAFunction) {
  struct Case {
    const char* typed;
    bool handed_over;
  };
  const Case cases[] = {{"401", true}, {"401X", false}, {"+401", false}, {"4.01", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Installation inst("menuchoice");
    inst.install_fake_utilities();
    // Option 12 queues functions the menu passes over; it opens on its list.
    const std::string keys = std::string("\"") + c.typed + "\" {Enter}" +
                             (c.handed_over ? "" : " {Enter}") + " \"E\" {Enter}";
    Result r = inst.run({"ABC", "C123", "12"}, keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.journal.find("to C:\\VELTAX\\PTPG92\\TXUTIL.EXE function 401") != std::string::npos,
              c.handed_over)
        << r.journal;
    EXPECT_EQ(shows(r.dumps, std::string("No such function: ") + c.typed), !c.handed_over);
    EXPECT_NE(r.journal.find("end of day"), std::string::npos) << r.journal;
  }
}

}  // namespace
