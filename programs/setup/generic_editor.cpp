// generic_editor.cpp: GNUpdateData, the editor of the records of any
// generic data file whose screen and layout an SD format describes (trace
// name "TXDBGNIK"). It alternates between the key form ("Generic Key"),
// on which the operator types or pages to a key, and the update form
// ("Generic Update"), on which the record is changed, saved or deleted
// under a record lock. The writer and the file creation are
// generic_writer.cpp; reading, keys and unpacking are lib/data's generic
// records; the hooks of both screens are setup_hooks.cpp's.
//
// Divisions: the run's state / the format and the frame / the data file /
// reads and locks / the key form / the update form / GNUpdateData.
#include <string>
#include <vector>

#include "lib/data/btrieve_far.h"
#include "lib/data/generic_records.h"
#include "lib/system/boundary.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/program_exception.h"
#include "lib/ui/screen.h"
#include "lib/ui/sd_form.h"
#include "platform/keyboard/keyboard.h"
#include "programs/setup/setup.h"

namespace programs::setup {

using namespace platform::keyboard::keys;
namespace {

namespace data = lib::data;
namespace ui = lib::ui;
using lib::system::NumText;
using lib::system::TrimBoth;

constexpr char kTraceName[] = "TXDBGNIK";

// ------------------------------------------------------ the run's state
struct Editor {
  int16_t& fileNo;
  std::string& name;
  char recType = ' ';
  int16_t typePos = 0;
  data::SDHeader header;
  data::SDScreenInfo screenInfo;
  std::vector<std::string> lines;
  std::vector<ui::FieldPos> positions;
  std::vector<std::string> types;
  std::vector<std::string> keyTypes;
  std::vector<std::string> lists;
  std::vector<std::string> values;
  std::vector<std::string> savedKeys;
  std::string record;
  std::string key;
  std::string kind;
  int16_t typeField = 0;    // the record-type field, 0 = none
  int16_t firstNonKey = 1;  // where the update form starts
  int16_t lastKey = 0;      // the key that ended the last form
  bool readOnly = false;
  bool newRecord = false;
  bool locked = false;  // this run holds a single-record lock

  Editor(int16_t& file, std::string& type) : fileNo(file), name(type) {}
  bool record_manager() const { return kind == "B" || kind == "L"; }
  bool tall() const { return screenInfo.LineCount >= 30; }
};

ui::FormControl form_control() {
  ui::FormControl c;
  // Inside the frame: rows 4 to ScreenRows - 4, columns 2 to 79. The
  // engine's default height would reach the frame's bottom row and blank it.
  c.Top = 4;
  c.Height = -1;
  c.Left = 2;
  c.Width = 78;
  c.ShowType = 1;
  c.KeyMode = 1;
  c.NoEditLists = 1;
  return c;
}

bool is_key_field(int16_t f) {
  for (int16_t i = 0; i < data::SDFormat.KeyCount && i < 8; ++i)
    if (data::SDFormat.KeyFields[static_cast<size_t>(i)] == f) return true;
  return false;
}

// Every value cleared, and the record-type field set to the record type.
void clear_values(Editor& e) {
  for (std::string& v : e.values) v.clear();
  if (e.typeField > 0 && static_cast<size_t>(e.typeField) <= e.values.size())
    e.values[static_cast<size_t>(e.typeField - 1)] = std::string(1, e.recType);
}

void clear_and_show(Editor& e) {
  clear_values(e);
  ui::ShowFields(e.positions, e.values, e.types);
}

// ------------------------------------------------ the format and the frame

// Row 3 with the title, the sides, and the bottom of the frame, in class 1.
void draw_frame(const std::string& title) {
  ui::ClearScreenTitle(std::string_view());
  ui::ShowContextLine("", "", "", "");
  std::string top = "\xD6" + std::string(78, '\xC4') + "\xB7";
  const std::string t = " " + TrimBoth(title) + " ";
  const size_t at = (80 - t.size()) / 2;  // column (80 - length) \ 2 + 1
  if (t.size() <= 78) top.replace(at, t.size(), t);
  ui::PrintField(3, 1, 80, 1, 0, "", top);
  const int16_t rows = ui::ScreenBlock.ScreenRows;
  for (int16_t r = 4; r <= rows - 4; ++r) {
    ui::PrintField(r, 1, 1, 1, 0, "", "\xBA");
    ui::PrintField(r, 80, 1, 1, 0, "", "\xBA");
  }
  ui::PrintField(static_cast<int16_t>(rows - 3), 1, 80, 1, 0, "",
                 "\xD3" + std::string(78, '\xC4') + "\xBD");
}

// Steps 2 to 4: the format read and the form built, the frame drawn, the
// key-field list made current. 0, or -1 after a box.
ProcStatus read_format(Editor& e, int16_t keyType, const std::string& sdPath) {
  int16_t sdFile = 0;
  std::string path = sdPath;
  ProcStatus rc = data::OpenSDFile(0, sdFile, path, data::kOpenVerify);
  if (rc != 0) {
    if (rc == data::kBtrNotLoaded) {
      ui::ErrorBox("BTRIEVE must be loaded. status = " + NumText(rc));
    } else {
      ui::ErrorBox("Error opening SD file " + sdPath + ",|status =" + NumText(rc));
    }
    return -1;
  }
  e.header.Type = "SS";
  e.header.Number = keyType;
  e.screenInfo.Type = "SS";
  e.screenInfo.Number = keyType;
  rc = ui::GetSDFmt(sdFile, e.header, e.screenInfo, 0, e.lines, e.positions, e.types, e.lists);
  if (rc != 0) {
    ui::ErrorBox("Error GetSDFmt SD file " + sdPath + "status =" + NumText(rc));
    rc = -1;
  } else {
    draw_frame(e.header.Title);
    data::SetGNFieldList(e.header);
    e.kind = std::string(1, e.header.FileKind);
  }
  (void)data::OpenSDFile(1, sdFile, path, 0);
  return rc;
}

// ----------------------------------------------------------- the data file

// Step 5: open, create when missing, or open read-only. 0, -1 (the
// operator said no), or the status of the open.
ProcStatus open_data_file(Editor& e) {
  ProcStatus rc = data::OpenCloseGNFile(0, e.fileNo, e.name, 0, e.kind);
  if (rc == 53 || rc == data::kBtrFileNotFound) {
    if (ui::AskYN("Data file does not yet exist, do you wish to create it?", "YN", "Y") == "N")
      return -1;
    if (!e.record_manager()) return data::OpenCloseGNFile(0, e.fileNo, e.name, 1, e.kind);
    // Another workstation may have made the file while the question was
    // open: that file, with whatever it holds by now, is opened, never
    // made again empty.
    rc = CreateGNFile(e.name, e.header, 1);
    if (rc == 0 || rc == data::kBtrFileExists)
      rc = data::OpenCloseGNFile(0, e.fileNo, e.name, 0, e.kind);
  } else if (rc == data::kBtrPermission) {
    e.readOnly = true;
    ui::ErrorBox("File is read only - you can browse but not update or add");
    rc = data::OpenCloseGNFile(0, e.fileNo, e.name, -2, e.kind);
  }
  return rc;
}

// Step 6: the record-type field, the first field that is no key field,
// and the key form's type codes (every other field protected).
void prepare_fields(Editor& e) {
  const int16_t count = static_cast<int16_t>(e.types.size());
  const int16_t wanted = e.kind == "L" ? static_cast<int16_t>(e.typePos + 4) : e.typePos;
  e.typeField = 0;
  for (int16_t i = 0; e.typePos > 0 && i < data::SDFormat.KeyCount && i < 8; ++i) {
    const int16_t f = data::SDFormat.KeyFields[static_cast<size_t>(i)];
    if (f >= 1 && static_cast<size_t>(f) <= data::SDFormat.Fields.size() &&
        data::SDFormat.Fields[static_cast<size_t>(f - 1)].RecordPos == wanted) {
      e.typeField = f;
      break;
    }
  }
  // Every field a key field: the update form starts on the first.
  e.firstNonKey = 1;
  for (int16_t f = 1; f <= count; ++f) {
    if (!is_key_field(f)) {
      e.firstNonKey = f;
      break;
    }
  }
  e.keyTypes = e.types;
  for (int16_t f = 1; f <= count; ++f)
    if (!is_key_field(f)) e.keyTypes[static_cast<size_t>(f - 1)] += "P";
}

// ------------------------------------------------------- reads and locks

ProcStatus read(Editor& e, const char* op, int16_t lock) {
  int16_t len = e.header.SDRecLen;
  const ProcStatus rc =
      data::GetGNRecord(len, e.key, e.record, e.fileNo, op, lock, e.recType, e.typePos, e.kind);
  if (lock != 0 && (rc == 0 || rc == data::kBtrBufferTooShort)) e.locked = true;
  return rc;
}

// The record lock this run took is given up when the operator leaves the
// record without changing it, so another workstation can edit it at once.
void release_lock(Editor& e) {
  if (!e.locked) return;
  e.locked = false;
  int16_t len = 0;
  std::string none(1, '\0');
  (void)data::BtrieveFar(data::Op::kUnlock, e.fileNo, nullptr, len, none, 0);
}

ProcStatus delete_current(Editor& e) {
  int16_t len = e.header.SDRecLen;
  e.locked = false;  // a delete gives the lock up
  return data::BtrieveFar(4, e.fileNo, e.record.data(), len, e.key,
                          static_cast<int16_t>(e.kind == "L" ? 1 : 0));
}

void buffer_warning(Editor& e) {
  ui::ErrorBox("WARNING! Buffer too short. SDRecLen = " + NumText(e.header.SDRecLen));
}

// The first read, with the retry box while another workstation holds the
// file's first record. -1 when the operator cancels.
ProcStatus first_read(Editor& e) {
  for (;;) {
    ProcStatus rc = read(e, ">=", 2);
    if (rc == data::kBtrBufferTooShort) {
      ui::ErrorBox("Buffer too short error. SDRecLen = " + NumText(e.header.SDRecLen));
      return 0;
    }
    if (rc != data::kBtrRecordLocked) return rc;
    ui::beep();
    ui::MsgBoxStyle style;
    style.Colour = 5;
    int16_t top = 0, bottom = 0, left = 0, right = 0;
    const int16_t b = ui::MsgBox(
        "The data file is currently in|use by another workstation.||"
        "Do you wish to retry or cancel?",
        style, top, bottom, left, right, "Retry", "Cancel", "");
    if (b == 2) return -1;
  }
}

// ------------------------------------------------------------ the key form

// A key whose fields (the record-type field aside) are all blank names no
// record: it is never offered for insertion.
bool key_is_blank(const Editor& e) {
  if (e.key.empty()) return true;
  for (int16_t i = 0; i < data::SDFormat.KeyCount && i < 8; ++i) {
    const int16_t f = data::SDFormat.KeyFields[static_cast<size_t>(i)];
    if (f == e.typeField || f < 1 || static_cast<size_t>(f) > e.values.size()) continue;
    if (!TrimBoth(e.values[static_cast<size_t>(f - 1)]).empty()) return false;
  }
  return true;
}

// Ctrl-PgUp and Ctrl-PgDn: the record before or after; at either end a
// typed file keeps the record shown, a file without types goes to its
// first or last record.
ProcStatus page(Editor& e, const char* op, const char* end) {
  const std::string kept = e.key;
  ProcStatus rc = read(e, op, 0);
  if (rc == data::kBtrEndOfFile || rc == data::kBtrKeyNotFound) {
    if (e.typePos != 0) {
      e.key = kept;
      rc = read(e, "=", 0);
    } else {
      rc = read(e, end, 0);
    }
  }
  return rc;
}

ProcStatus update_form(Editor& e);

// After F5 on the key form: the record found, or a new one inserted, is
// locked and handed to the update form.
ProcStatus open_record(Editor& e, ProcStatus rc) {
  if (rc == 0) {
    e.newRecord = false;
  } else if (rc == data::kBtrKeyNotFound || rc == data::kBtrEndOfFile) {
    e.newRecord = true;
    for (size_t i = 0; i < e.values.size(); ++i)
      if (!is_key_field(static_cast<int16_t>(i + 1))) e.values[i].clear();
    if (e.typeField > 0) e.values[static_cast<size_t>(e.typeField - 1)] = std::string(1, e.recType);
  } else {
    // The operator sees the failure and is back on the key form.
    ui::ProgramException("Error Has Occurred-Esc to Continue", rc, "GNUpdateData");
    e.lastKey = kEsc;
    e.newRecord = true;
    return 0;
  }
  if (key_is_blank(e) || e.readOnly) return rc;
  if (e.newRecord) {
    if (ui::AskYN("Key not found.  Insert new record?", "YN", "Y") != "Y") {
      clear_and_show(e);
      return 0;
    }
    (void)PackGNRecord(e.values, 0, e.record);
    rc = SaveGNRecord(e.header.SDRecLen, e.key, e.record, e.fileNo, e.recType, e.typePos, e.kind);
    if (rc != 0) return rc;
  }
  ui::ShowMessage("Locking Record for Update");
  const std::string shown = e.record;
  rc = read(e, "=", 2);
  if (rc == data::kBtrBufferTooShort) {
    buffer_warning(e);
    rc = 0;
  } else if (rc == data::kBtrRecordLocked || rc == data::kBtrFileLocked) {
    ui::ErrorBox("Record locked by another User");
    e.record = shown;  // the key form shows the record as read without a lock
    return 0;
  }
  if (rc != 0) return rc;
  (void)data::UnpackGNRecord(e.values, 0, e.record);
  return update_form(e);
}

ProcStatus key_form(Editor& e) {
  int16_t field = 0;
  const int16_t k =
      ui::FullScreen("Generic Key", form_control(), e.lines, field, e.positions, e.keyTypes,
                     e.lists, e.values, e.tall() ? ",GoTo,,,Accept,," : ",,,,Accept,,");
  release_lock(e);
  e.lastKey = k;
  (void)data::PackGNKey(e.values, e.key);
  e.savedKeys.clear();
  for (int16_t i = 0; i < data::SDFormat.KeyCount && i < 8; ++i) {
    const int16_t f = data::SDFormat.KeyFields[static_cast<size_t>(i)];
    e.savedKeys.push_back(f >= 1 && static_cast<size_t>(f) <= e.values.size()
                              ? e.values[static_cast<size_t>(f - 1)]
                              : std::string());
  }
  ProcStatus rc = 0;
  switch (k) {
    case kF5:
      rc = read(e, "=", 0);
      break;
    case kCtrlPgUp:
      rc = page(e, "<", "FIRST");
      break;
    case kCtrlPgDn:
      rc = page(e, ">", "LAST");
      break;
    case kCtrlHome:
      rc = read(e, "FIRST", 0);
      break;
    case kCtrlEnd:
      rc = read(e, "LAST", 0);
      break;
    case kEsc:
      return -1;
    default:
      return 0;
  }
  if (rc == data::kBtrBufferTooShort) {
    buffer_warning(e);
    rc = 0;
  }
  return k == kF5 ? open_record(e, rc) : rc;
}

// --------------------------------------------------------- the update form

// After a duplicate key the record keeps the key it was read with; the
// other changes stay in the buffer.
void restore_saved_key(Editor& e) {
  std::vector<std::string> keyValues = e.values;
  for (size_t i = 0; i < e.savedKeys.size(); ++i) {
    const int16_t f = data::SDFormat.KeyFields[i];
    if (f >= 1 && static_cast<size_t>(f) <= keyValues.size())
      keyValues[static_cast<size_t>(f - 1)] = e.savedKeys[i];
  }
  (void)PackGNRecord(keyValues, 1, e.record);
}

ProcStatus update_form(Editor& e) {
  int16_t field = e.firstNonKey;
  const int16_t k =
      ui::FullScreen("Generic Update", form_control(), e.lines, field, e.positions, e.types,
                     e.lists, e.values, e.tall() ? ",GoTo,,Delete,Accept" : ",,,Delete,Accept");
  e.lastKey = k;
  ProcStatus rc = 0;
  if (k == kF4) {
    if (ui::AskYN("Are you sure you want to delete this record?", "YN", "N") == "Y") {
      ui::ShowMessage("Deleting Record.....");
      rc = delete_current(e);
      clear_and_show(e);
    }
  } else if (k == kF5) {
    (void)PackGNRecord(e.values, 0, e.record);
    rc = SaveGNRecord(e.header.SDRecLen, e.key, e.record, e.fileNo, e.recType, e.typePos, e.kind);
    if (rc == 0) e.locked = false;  // the write gave the lock up
    if (rc == data::kBtrDuplicateKey) {
      ui::ErrorBox("The Key you changed to exists. Please enter a different one.");
      rc = 0;
      restore_saved_key(e);
      ui::ShowFields(e.positions, e.values, e.types);
    }
  } else if (k == kEsc && e.newRecord) {
    ui::ShowMessage("Removing Record... ");
    rc = delete_current(e);
    clear_and_show(e);
  }
  release_lock(e);
  return rc;
}

// The form of a plain DOS file: one record, at the start of the file.
ProcStatus dos_form(Editor& e) {
  int16_t field = 0;
  const int16_t k =
      ui::FullScreen("Generic Update", form_control(), e.lines, field, e.positions, e.types,
                     e.lists, e.values, e.tall() ? ",GoTo,,,Accept" : ",,,,Accept");
  e.lastKey = k;
  if (k == kEsc) return -1;
  if (k != kF5) return 0;
  (void)PackGNRecord(e.values, 0, e.record);
  const ProcStatus rc =
      SaveGNRecord(e.header.SDRecLen, e.key, e.record, e.fileNo, e.recType, e.typePos, e.kind);
  return rc == 0 ? -1 : rc;
}

ProcStatus edit_loop(Editor& e, ProcStatus rc) {
  for (;;) {
    if (rc != 0 && rc != data::kBtrEndOfFile && rc != data::kBtrKeyNotFound) return rc;
    if (rc != 0) {
      rc = 0;
      clear_and_show(e);
    } else if (e.lastKey != kF4 && e.lastKey != kEsc) {
      (void)data::UnpackGNRecord(e.values, 0, e.record);
    }
    rc = e.record_manager() ? key_form(e) : dos_form(e);
  }
}

}  // namespace

ProcStatus GNUpdateData(int16_t& fileNo, std::string& type, int16_t keyType, char recType,
                        int16_t typePos, const std::string& sdPath) noexcept {
  try {
    GNTypePos = typePos;
    Editor e(fileNo, type);
    e.recType = recType;
    e.typePos = typePos;
    ProcStatus rc = read_format(e, keyType, sdPath);
    if (rc == 0) rc = open_data_file(e);
    if (rc != 0 && rc != -1) {
      ui::ErrorBox("Error opening data file " + e.name + " " + NumText(rc));
      return 0;
    }
    if (rc == -1) return 0;
    GNFileNo = fileNo;
    e.values.assign(e.types.size(), std::string());
    if (e.record_manager()) {
      prepare_fields(e);
      if (data::PackGNKey(e.values, e.key) != 0) rc = -1;
    }
    clear_values(e);
    if (rc == 0) rc = first_read(e);
    if (rc == 0 || rc == data::kBtrEndOfFile || rc == data::kBtrKeyNotFound) rc = edit_loop(e, rc);
    release_lock(e);
    if (rc == 0 || rc == -1) {
      rc = data::OpenCloseGNFile(1, fileNo, e.name, 0, e.kind);
      if (rc == -1) rc = 0;
    }
    return rc;
  } catch (...) {
    return lib::system::CaughtError(__LINE__, kTraceName);
  }
}

}  // namespace programs::setup
