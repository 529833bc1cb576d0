// screen_dumps.h: the headless screen dumps (TXSCREENDUMP) read back for
// the end-to-end tests: one dump per wait for a key, its header (rows,
// cursor, beeps, border), the text rows as UTF-8 and the attribute rows.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace screen_dumps {

struct Dump {
  std::string header;              // "rows 25 cursor ... beeps 0 border 0 mode 3"
  std::vector<std::string> text;   // one UTF-8 line per row
  std::vector<std::string> attrs;  // 160 hex digits per row
};

inline std::vector<Dump> parse_dumps(const std::string& all) {
  std::vector<Dump> dumps;
  std::stringstream ss(all);
  std::string line;
  Dump* d = nullptr;
  bool in_attrs = false;
  while (std::getline(ss, line)) {
    if (line.rfind("==== ", 0) == 0) {
      dumps.emplace_back();
      d = &dumps.back();
      in_attrs = false;
      std::getline(ss, d->header);
    } else if (d != nullptr && line == "---- attributes") {
      in_attrs = true;
    } else if (d != nullptr) {
      (in_attrs ? d->attrs : d->text).push_back(line);
    }
  }
  return dumps;
}

inline bool shows(const Dump& d, const std::string& text) {
  for (const std::string& row : d.text) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// The first dump from `from` on that shows text, or -1.
inline int find_dump(const std::vector<Dump>& dumps, const std::string& text, int from = 0) {
  for (int i = from; i < static_cast<int>(dumps.size()); ++i) {
    if (shows(dumps[static_cast<size_t>(i)], text)) return i;
  }
  return -1;
}

}  // namespace screen_dumps
