// sd_formats.cpp: the format table's reader and the "S" and "F" records
// built from it (the directives are in sd_formats.h, the record layouts
// in lib/data/sd_format.h), and the file written through record_writer.h.
#include "tools/mkinstall/sd_formats.h"

#include <cstdint>
#include <sstream>

#include "tools/mkinstall/record_writer.h"

namespace tools::mkinstall {
namespace {

// Values stay int here and are cut to one byte, or two for pos, when field_record writes them.
// Fields made by "grid" set only type, len, pos, row and col and rely on the zero defaults for the
// rest.
struct Field {
  int type = 0, len = 0, dec = 0, pos = 0, row = 0, col = 0;
  int flags = 0;   // bit k: descriptor flag k + 1
  int layout = 0;  // bit 0 no negative value, bit 1 the second flag
  int list = 0, marker = 0;
};

// Collects one format between its "format" and "end" lines; both of its records are built from it
// at "end".
struct Format {
  std::string type;
  int number = 0;
  char kind = 'B';
  int reclen = 0;
  std::vector<int> keys;
  std::string title;
  std::vector<std::string> lines;
  std::vector<Field> fields;
  int group1 = -1;                 // fields of the first group; -1 until "group2"
  std::vector<std::string> lists;  // kind, count, width, items
};

// Overwrites two existing bytes, low byte first; it never lengthens b.
void put16(std::string& b, size_t at, int v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The words of a line; a word in double quotes may hold blanks.
std::vector<std::string> words(const std::string& line) {
  // An empty pair of quotes still yields a word, which is how a blank screen line passes the word
  // count in add_directive. A missing closing quote takes the rest of the line. A "#" starts a
  // comment only where a word would begin; inside a word it is kept.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
    } else if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      out.push_back(line.substr(i + 1, end == std::string::npos ? end : end - i - 1));
      i = end == std::string::npos ? line.size() : end + 1;
    } else if (line[i] == '#') {
      break;
    } else {
      const size_t end = line.find_first_of(" \t", i);
      out.push_back(line.substr(i, end == std::string::npos ? end : end - i));
      i = end == std::string::npos ? line.size() : end;
    }
  }
  return out;
}

// Base 0 lets the prefix choose: "0x10" is 16 and "010" is octal 8. A word that isn't a number
// throws, and sd_format_records turns that into an error.
int number(const std::string& w) {
  return std::stoi(w, nullptr, 0);
}

// Each character sets one bit: flags "17" give 1 + 64 = 65, "-" gives 0.
int bits(const std::string& w, bool layout) {
  int b = 0;
  if (w == "-") return 0;
  for (char c : w) {
    if (layout) {
      b |= c == '+' ? 1 : c == '2' ? 2 : throw std::invalid_argument("layout option " + w);
    } else if (c >= '1' && c <= '8') {
      b |= 1 << (c - '1');
    } else {
      throw std::invalid_argument("flag " + w);
    }
  }
  return b;
}

// Positions count from 1, and the step is the stored width, which for many types differs from len:
// a type 22 field of len 8 at position 5 takes 4 bytes, so the next starts at 9. Only the last
// field counts, not the highest position used.
int next_pos(const Format& f) {
  if (f.fields.empty()) return 1;
  const Field& last = f.fields.back();
  const int t = last.type;
  const int width = (t >= 14 && t <= 20) || t == 22 || t == 25 || t == 26 || t == 33 ? 4
                    : t == 21 || t == 23 || (t >= 27 && t <= 32) || t == 253         ? 2
                    : t == 24                                                        ? 8
                    : t == 255 || t == 254                                           ? 1
                                                                                     : last.len;
  return last.pos + width;
}

// Expects at least one word. A known directive with the wrong number of words falls through to the
// error at the end.
void add_directive(Format& f, const std::vector<std::string>& w) {
  const std::string& d = w[0];
  if (d == "line" && w.size() == 2) {
    f.lines.push_back(w[1]);
  } else if (d == "field" && w.size() == 11) {
    Field x;
    x.type = number(w[1]);
    x.len = number(w[2]);
    x.dec = number(w[3]);
    // An explicit position lets fields share a byte, as the preparer's three type 254 fields do at
    // 55.
    x.pos = w[4] == "+" ? next_pos(f) : number(w[4]);
    x.row = number(w[5]);
    x.col = number(w[6]);
    x.flags = bits(w[7], false);
    x.layout = bits(w[8], true);
    x.list = number(w[9]);
    x.marker = number(w[10]);
    f.fields.push_back(x);
  } else if (d == "grid" && w.size() == 4) {
    const int n = number(w[1]);
    // Eight fields to a row at columns 2, 12, ... 72, starting below the last field or at row 2.
    // With "grid 585 2 8" the last field lands on row 75 at position 4673.
    const int row = f.fields.empty() ? 2 : f.fields.back().row + 1;
    for (int k = 0; k < n; ++k) {
      Field x;
      x.type = number(w[2]);
      x.len = number(w[3]);
      x.pos = next_pos(f);
      x.row = row + k / 8;
      x.col = 2 + (k % 8) * 10;
      f.fields.push_back(x);
    }
  } else if (d == "group2" && w.size() == 1) {
    f.group1 = static_cast<int>(f.fields.size());
  } else if (d == "list" && w.size() == 4 && w[1].size() == 1) {
    const int width = number(w[2]);
    // Derives the count from the length, with one separator between items: "01,12" at width 2
    // gives (5 + 1) / 3 = 2. The check after it rejects lengths that don't come out even.
    const int count = (static_cast<int>(w[3].size()) + 1) / (width + 1);
    if (count * width + count - 1 != static_cast<int>(w[3].size()))
      throw std::invalid_argument("list items are not " + w[2] + " characters wide");
    f.lists.push_back(w[1] + static_cast<char>(count) + static_cast<char>(width) + w[3]);
  } else {
    throw std::invalid_argument("unknown or incomplete directive \"" + d + "\"");
  }
}

// A 13-byte header, then the lines, each ended by a newline. Total size and line count go in last,
// at offsets 4 and 8, as the size isn't known before.
std::string screen_record(const Format& f) {
  std::string r(13, '\0');
  r.replace(0, 2, f.type);
  r[2] = static_cast<char>(f.number);
  r[3] = 'S';
  for (const std::string& line : f.lines) r += line + '\n';
  put16(r, 4, static_cast<int>(r.size()));
  put16(r, 8, static_cast<int>(f.lines.size()));
  return r;
}

// An 80-byte header, one 8-byte descriptor per field, one 8-byte layout entry per field, then the
// lists.
std::string field_record(const Format& f) {
  const int n = static_cast<int>(f.fields.size());
  // Without "group2" all fields belong to the first group and the second count is 0.
  const int group1 = f.group1 < 0 ? n : f.group1;
  std::string r(80, '\0');
  r.replace(0, 2, f.type);
  r[2] = static_cast<char>(f.number);
  r[3] = 'F';
  put16(r, 6, f.reclen);
  put16(r, 8, group1);
  put16(r, 10, n - group1);
  // Where the layout entries and the lists begin, counted from 1: six fields give 80 + 48 + 1 =
  // 129 and 80 + 96 + 1 = 177.
  put16(r, 12, 80 + 8 * n + 1);
  put16(r, 14, 80 + 16 * n + 1);
  std::string title = f.title.substr(0, 30);
  title.resize(30, ' ');
  r.replace(17, 30, title);
  r[47] = f.kind;
  // Room for eight keys: unused places stay 0 and further ones are dropped.
  for (size_t k = 0; k < f.keys.size() && k < 8; ++k) r[72 + k] = static_cast<char>(f.keys[k]);
  for (const Field& x : f.fields) {
    r += static_cast<char>(x.flags);
    r += static_cast<char>(x.type);
    r += static_cast<char>(x.len);
    r += static_cast<char>(x.dec);
    r += std::string(2, '\0');  // the attributes the system carries but never uses
    r += std::string(2, '\0');
    // Fills the two zero bytes just appended, the end of this descriptor.
    put16(r, r.size() - 2, x.pos);
  }
  // A second pass, because entry k here must match descriptor k in the table before it.
  for (const Field& x : f.fields) {
    const char entry[8] = {static_cast<char>(x.layout),
                           static_cast<char>(x.row),
                           static_cast<char>(x.col),
                           static_cast<char>(x.marker),
                           ' ',
                           static_cast<char>(x.list),
                           0,
                           0};
    r.append(entry, 8);
  }
  for (const std::string& list : f.lists) r += list;
  put16(r, 4, static_cast<int>(r.size()));
  return r;
}

// Runs at "end" because lists may follow the fields that name them. List numbers count from 1, 0
// being none, and the format number has to fit one byte.
void check(const Format& f) {
  if (f.type.size() != 2 || f.number < 0 || f.number > 255)
    throw std::invalid_argument("format type or number");
  for (const Field& x : f.fields) {
    if (x.list > static_cast<int>(f.lists.size()))
      throw std::invalid_argument("a field names list " + std::to_string(x.list));
  }
}

}  // namespace

// Appends an "S" and an "F" record per format. On an error, the records of formats already
// finished stay in the vector.
int sd_format_records(std::string_view table, std::vector<std::string>& records,
                      std::string& error) {
  std::istringstream in{std::string(table)};
  std::string line;
  int line_no = 0;
  Format f;
  bool open = false;
  try {
    while (std::getline(in, line)) {
      ++line_no;
      const std::vector<std::string> w = words(line);
      if (w.empty()) continue;
      if (w[0] == "format") {
        if (open || w.size() < 3) throw std::invalid_argument("format inside a format");
        f = Format{};
        f.type = w[1];
        f.number = number(w[2]);
        for (size_t i = 3; i + 1 < w.size(); i += 2) {
          if (w[i] == "kind")
            f.kind = w[i + 1][0];
          else if (w[i] == "reclen")
            f.reclen = number(w[i + 1]);
          else if (w[i] == "title")
            f.title = w[i + 1];
          else if (w[i] == "keys") {
            // Takes as many numbers as follow. With "keys 1 2 title", i stops on the "2"; the step
            // back and the loop's += 2 then land on "title".
            for (; i + 1 < w.size() && std::isdigit(static_cast<unsigned char>(w[i + 1][0])); ++i)
              f.keys.push_back(number(w[i + 1]));
            --i;
          } else {
            throw std::invalid_argument("format option " + w[i]);
          }
        }
        open = true;
      } else if (w[0] == "end") {
        if (!open) throw std::invalid_argument("end without format");
        check(f);
        records.push_back(screen_record(f));
        records.push_back(field_record(f));
        open = false;
      } else {
        if (!open) throw std::invalid_argument("directive outside a format");
        add_directive(f, w);
      }
    }
    if (open) throw std::invalid_argument("format without end");
  } catch (const std::exception& e) {
    error = "format table line " + std::to_string(line_no) + ": " + e.what();
    return 1;
  }
  return 0;
}

int write_sd_formats(const InstallLayout& layout, std::string& error) {
  std::vector<std::string> records;
  // The whole table is read before the file is touched, so a bad table leaves an existing file as
  // it was.
  if (sd_format_records(sd_format_table(), records, error) != 0) return 1;
  RecordFileSpec spec;
  spec.record_length = 13;  // the shortest record: an "S" record of no line
  spec.keys = 1;
  spec.variable_length = true;
  // Bytes 1-4 are type, number and the letter "S" or "F", so a format's two records have different
  // keys. Duplicates aren't allowed: a format listed twice fails at the insert.
  spec.segments = {RecordKeySegment{1, 4, false, false, false, 0}};
  return write_record_file(layout.common_dir() + "\\TXUPFMNT.BTV", spec, records, error);
}

}  // namespace tools::mkinstall
