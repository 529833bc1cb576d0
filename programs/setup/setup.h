// setup.h: the set-up program TXSETUP: its shared variables, the option
// it runs, its form hooks, the generic record editor (firm, preparer,
// billing-code and entity records edited through the SD formats of
// "TXUPFMNT.BTV") and the billing-code report. The screens of the
// passwords, the DC file editor and the firm positions have files of
// their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/sd_format.h"
#include "lib/system/status.h"
#include "lib/ui/forms.h"

namespace programs::setup {

using lib::system::ProcStatus;

// ---- shared variables of one run ----------------------------------
// Help number of the editor run: 1 firm, 2 preparer, 3 billing codes, 0
// none (help topic "GN" + three digits).
extern int16_t GNHelpNo;
// 25 while the billing codes are edited, else 0.
extern int16_t BillingMode;
// The record-manager file the generic editor has open (kept after a run;
// the billing report reads it).
extern int16_t GNFileNo;
// The record-type position of the editor run (0 = no record type).
extern int16_t GNTypePos;

// ---- the option ---------------------------------------------------
// What the start asks for: the option, or the usage text.
struct SetupRequest {
  int16_t SetupSelect = 0;
  bool usage = false;     // an unknown word: print the usage text and end
  bool from_dos = false;  // ReturnProgram became "1"
};

// Reads the option: command is the command line (used only when
// returnProgram is empty), field198 the menu's option number. May set
// GNHelpNo (words -F and -P). returnProgram becomes "1" when a command
// line gave the option.
SetupRequest ReadSetupOption(std::string_view command, std::string& returnProgram,
                             std::string_view field198) noexcept;

// The usage text, one element per screen line.
std::vector<std::string> UsageLines();

// Runs option SetupSelect of the option table; sdPath is the format file.
void RunSetupOption(int16_t SetupSelect, const std::string& sdPath) noexcept;

// Installs the program's form and selection-list hooks.
void InstallSetupHooks() noexcept;

// ---- the generic record editor --------------------------------------

// Edits the records of a generic data file described by SD format
// keyType of sdPath (see the module's comment for the forms). type is the
// file type ("PF", "BE", "bl"); it receives the file's name. Returns 0
// when the run ended normally or after an error already shown, else the
// status that stopped it (the data file left open).
[[nodiscard]] ProcStatus GNUpdateData(int16_t& fileNo, std::string& type, int16_t keyType,
                                      char recType, int16_t typePos,
                                      const std::string& sdPath) noexcept;

// The handlers of screens "Generic Key" and "Generic Update".
void GNScreenBegin(const std::string& screen) noexcept;
void GNFieldEnd(const std::string& screen, int16_t key, int16_t field, int16_t& exit) noexcept;

// Packs values (field f is element f - 1) into record by the current
// format: every field (keysOnly 0) or the key fields. Empty values become
// blanks of the field's length. 0, or -(the last field whose type the
// writer does not convert). Fields that do not lie wholly inside record
// are not written.
int16_t PackGNRecord(std::vector<std::string>& values, int16_t keysOnly,
                     std::string& record) noexcept;

// Writes record: updates the record of key when it exists, else inserts
// it (record-manager kinds "B" and "L"); a DOS kind writes it at the
// start of the file. A record on file longer than recLen keeps its tail.
// The status of the write (0, 19005 duplicate key, ...).
[[nodiscard]] ProcStatus SaveGNRecord(int16_t recLen, std::string& key, const std::string& record,
                                      int16_t fileNo, char recType, int16_t typePos,
                                      std::string_view kind) noexcept;

// Creates (or replaces) the record-manager file of a format: fixed
// records of SDRecLen bytes, one key on the key fields (and the automatic
// number first for kind "L"). With failIfExists not 0 an existing file is
// left as it is (19059). The status of CreateBtrieveFile.
[[nodiscard]] ProcStatus CreateGNFile(const std::string& fileName,
                                      const lib::data::SDHeader& header,
                                      int16_t failIfExists) noexcept;
// The creation block CreateGNFile uses (for tests).
std::string GNFileSpec(const lib::data::SDHeader& header) noexcept;

// ---- the billing codes ------------------------------------------------
// The billing step of FieldEnd: fields 3 and 4 exclude each other.
// original3 and original4 are the type codes the format gave them.
void BillingFieldStep(int16_t field, const std::vector<std::string>& values,
                      std::vector<std::string>& types) noexcept;
// The billing-code report of the file GNFileNo, on the selected printer.
void PrintBillingCodes() noexcept;
// One line of the report from a billing record.
std::string BillingReportLine(const std::string& record);

}  // namespace programs::setup
