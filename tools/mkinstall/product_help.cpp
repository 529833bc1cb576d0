// product_help.cpp: the product help file of an installation, with one
// topic for each screen whose F1 asks for help: "TXFSHL" + field 7 in the
// common directory (the common software has its own directory) and the
// same topics as field 18 + "FSHL" + field 7 in the system directory, the
// name a record without field 139 uses. Written through help_writer.h.
#include <string>
#include <vector>

#include "tools/mkinstall/help_writer.h"
#include "tools/mkinstall/installation.h"

namespace tools::mkinstall {
namespace {

// The one table behind both help files. A row gives the screen's name, a number, and the text with
// one string per line, "" being a blank line. The number tells apart rows that share a name: OPSN3
// has 1 for the sign-on as a whole and 2 for its drive field, while the other screens have a
// single row with 0. The rows stand in ascending order of name, then number (SEL02 before SELG0,
// as digits sort before letters), so put a new topic in its place. The texts name keys and limits
// of the screens, so a change to a screen's keys needs its text changed here too.
const std::vector<HelpText>& screen_topics() {
  // Being static, the table is built on the first call and kept, so the second file is written
  // from the same rows as the first without building the texts again. The three numbers after the
  // text appear only on OPSN3 number 1 and on PASS; the other rows leave them out and take
  // whatever HelpText sets by default. The lines of PASS are kept shorter than those of the other
  // topics, 25 characters at most, so keep to that when rewording them.
  static const std::vector<HelpText> topics = {
      {"DCFL1",
       0,
       {"EDIT INSTALLED STATES AND MODULES", "",
        "The list holds the states installed for this product (a",
        "two-letter code and a name of up to 20 characters) and",
        "below them the installed modules (a four-character code", "and a description).", "",
        "Move between the fields with the arrow keys, Tab and",
        "PgUp/PgDn. Blank out a row to remove its entry. F5",
        "writes the lists to the DC file, the states sorted by",
        "code; Esc leaves without writing."}},
      {"DCSEL",
       0,
       {"SELECT A STATE", "", "The list shows the states installed for this product.",
        "Move to a state with the arrow keys or type its",
        "two-letter code, then press Enter or F5 to choose it.", "Esc leaves without a choice."}},
      {"DCSLM",
       0,
       {"SELECT STATES", "", "The list shows the states installed for this product.",
        "Enter marks or unmarks the state under the cursor (a",
        "mark appears beside it); F6 marks all states and F7",
        "clears every mark. Type a state code to move to it.",
        "F5 accepts the marked states; Esc leaves without a", "choice."}},
      {"DELL1",
       0,
       {"DELETE LASER FORMS", "", "Choose what to delete to free disk space:",
        "  - the laser interview sheets of selected states,",
        "  - the laser forms of selected states,",
        "  - the laser forms shared with the other tax products.",
        "Space turns an option on or off, X selects it. F5 goes",
        "on to the list of installed states; a warning comes",
        "before any file is deleted. The install log is then",
        "brought up to date for each state."}},
      {"DELW1",
       0,
       {"DELETE WORK FILES", "",
        "Choose which files to delete:", "  - calculation work files of the chosen tax groups,",
        "  - saved returns of the chosen tax groups,", "  - this workstation's system work files,",
        "  - this workstation's consolidation list.",
        "F5 goes on to the drive and group choice. On a network",
        "drive you are warned when a return of a group is being",
        "calculated at another workstation."}},
      {"FRMPO",
       0,
       {"FIRM PRINT POSITIONS", "", "For the signature page chosen, enter the print line and",
        "column of each firm field (firm name, address, city and",
        "state, ZIP code, federal ID, self-employed mark, state",
        "ID, preparer's name, SSN and phone number).",
        "A position must lie on the page. F5 saves the positions",
        "for this page; Esc leaves the page unchanged."}},
      {"GN001",
       0,
       {"FIRM INFORMATION", "", "Type a firm number, or page through the firms with",
        "Ctrl-PgUp, Ctrl-PgDn, Ctrl-Home and Ctrl-End, then",
        "press F5 to edit that firm. A new number starts a new",
        "firm record. The firm's name, address, employer id and",
        "telephone number print on the returns."}},
      {"GN002",
       0,
       {"PREPARER INFORMATION", "", "Type a preparer number, or page through the preparers",
        "with Ctrl-PgUp, Ctrl-PgDn, Ctrl-Home and Ctrl-End, then",
        "press F5 to edit that preparer. A new number starts a", "new preparer record."}},
      {"GN003",
       0,
       {"BILLING CODES", "", "Type a billing code, or page through the codes with",
        "Ctrl-PgUp, Ctrl-PgDn, Ctrl-Home and Ctrl-End, then",
        "press F5 to edit it. Each code has a description, a",
        "rate, its unit (hour, form or each) and a minimum", "charge."}},
      // The sign-on's own window sizes for its topics.
      {"OPSN3",
       1,
       {"SIGN ON AND TAX GROUP SELECTIONS", "", "Choose the operator code, the drive of the group",
        "data and the tax group to work on. Type an", "operator code or pick one from the list of",
        "operators.", "", "F5 accepts the selections, Esc leaves the sign-on.", "", "OPERATOR CODE",
        "", "Three letters or digits. A new operator gets a", "configuration file of his own.", "",
        "TAX GROUP", "", "Three letters or digits on the drive chosen."},
       50,
       8,
       15},
      {"OPSN3",
       2,
       {"DRIVE", "", "Type the letter of the drive that holds the tax group's",
        "data. The list of groups beside it is read from that",
        "drive. Tab moves on to the group; F5 signs on."}},
      {"PASS",
       0,
       {"PROGRAM ACCESS", "", "Type the site's operator", "password and press Enter.",
        "Esc leaves the sign-on."},
       28,
       3,
       26},
      {"SEL01",
       0,
       {"SELECT AN ITEM", "", "Move through the list with the arrow keys, PgUp, PgDn,",
        "Home and End, or type the beginning of a code to move",
        "to it. Enter or F5 chooses the item under the cursor;", "Esc leaves without a choice."}},
      {"SEL02",
       0,
       {"SELECT ITEMS", "", "Move through the list with the arrow keys, PgUp, PgDn,",
        "Home and End, or type the beginning of a code to move",
        "to it. Enter marks or unmarks the item under the",
        "cursor; F6 marks all items and F7 clears every mark.",
        "F5 accepts the marked items; Esc leaves without a", "choice."}},
      {"SELG0",
       0,
       {"SIGN ON", "", "Choose your operator code, the drive of the tax group's",
        "data and the tax group to work on. Tab and Shift-Tab",
        "move between the three fields; F6 shows the lists of",
        "operators and groups when they are hidden. A missing",
        "group is offered for creation. F5 signs on; Esc", "leaves."}},
      {"SELG2",
       0,
       {"SELECT GROUP", "", "The list shows the tax groups that have work files on",
        "the drive chosen. Enter marks or unmarks the group under",
        "the cursor; F6 marks all and F7 clears every mark.",
        "Type a group code to move to it. F5 accepts the marked",
        "groups; Esc leaves without a choice."}},
      {"SSWD1",
       0,
       {"PROGRAM ACCESS", "", "Type the site's supervisor password and press Enter.",
        "Only the supervisor may change the passwords. There is", "one try; Esc leaves."}},
      {"SSWD2",
       0,
       {"SECURITY PASSWORDS", "", "Enter the operator password and the supervisor password",
        "of the site, up to three characters each. Both must be",
        "set, or both deleted: F7 clears both. A changed",
        "password is typed again to confirm it. F5 saves; Esc",
        "leaves the passwords as they were."}},
      {"SSWD3",
       0,
       {"RETYPE PASSWORD", "", "Type the new password once more, exactly as before, and",
        "press Enter. If it does not match, the passwords are",
        "asked for again. Esc goes back to the passwords."}},
      {"VERS",
       0,
       {"INSTALLED MODULE VERSIONS", "", "The list shows what is installed for this product: the",
        "common software, the federal part, each installed state",
        "and each installed module, with the versions of its",
        "program, its laser forms and its help text, as the",
        "install log records them. Esc leaves."}},
  };
  // The caller gets a reference to the static table, which stays valid until the program ends; a
  // table local to the call would be gone by the time write_help_file() read it.
  return topics;
}

}  // namespace

// Writes the same topics twice under two names, so that help is found whether or not the product's
// record names the common directory. Two steps must come before it: the control files, since
// field7() reads the suffix back from them, and map_drive(), since the paths passed on are DOS
// paths on drive C:, unlike the host paths that write_page_files() builds. For product PT, tax
// year 92 and a suffix S the files are C:\VELTAX\TXPG92\TXFSHLS and C:\VELTAX\PTPG92\PTFSHLS. A
// failure at any step returns nonzero and skips the steps after it.
int write_product_help(const InstallLayout& layout, std::string& error) {
  // Read back from the written control files, not set here, so the file names follow the record
  // that programs will look them up by.
  std::string suffix;
  // Without the suffix neither name can be built, so this returns before a file is written, with
  // the reason field7() left in error.
  if (field7(layout, suffix, error) != 0) return 1;
  // The "TX" name is the same for every product, since the common directory belongs to the common
  // software; only the suffix comes from the product's record. The "\\" is needed because
  // common_dir() gives the directory without a final one.
  int rc = write_help_file(layout.common_dir() + "\\TXFSHL" + suffix, screen_topics(), error);
  // Product "UT" names its own with field 126, which every record
  // written here leaves blank.
  const std::string own_suffix = layout.product == "UT" ? "" : suffix;
  // Skipped after a failed first write, so that error keeps the reason of the file that failed and
  // rc isn't overwritten by a later success.
  if (rc == 0) {
    // The product's two letters take the place of "TX" here, and own_suffix is used where the
    // common file has suffix. For product UT in tax year 92 this gives C:\VELTAX\UTPG92\UTFSHL
    // with nothing after it, while the common file still ends in the suffix.
    rc = write_help_file(layout.system_dir() + "\\" + layout.product + "FSHL" + own_suffix,
                         screen_topics(), error);
  }
  // Holds the result of the last write tried. If the second one fails, the common file already
  // written stays in place; nothing here removes it.
  return rc;
}

}  // namespace tools::mkinstall
