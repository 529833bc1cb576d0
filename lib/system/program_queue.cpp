// program_queue.cpp: the program-control queue in system-control fields
// 168 to 192 (layout in program_queue.h). Every change is PutSysField
// without "W": the queue reaches the menu program in the shared block,
// never through the control file.
#include "lib/system/program_queue.h"

#include <algorithm>
#include <string>

#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"

namespace lib::system {

namespace {

constexpr size_t kEntryChars = 6;
constexpr size_t kFieldChars = 10;
const std::string kBlankEntry(kEntryChars, ' ');

// The field as stored, blank-padded to 10 characters.
std::string field_text(int16_t n) {
  std::string text = GetSysField(n);
  text.resize(kFieldChars, ' ');
  return text;
}

int16_t clamp_index(int16_t n) {
  return std::clamp<int16_t>(n, 0, kQueueEntries);
}

struct Numbers {
  int16_t current = 0;
  int16_t count = 0;
};

Numbers read_numbers() {
  const std::string f = field_text(kQueueField);
  Numbers q;
  q.current = clamp_index(NumericValue16(f.substr(6, 2)));
  q.count = clamp_index(NumericValue16(f.substr(8, 2)));
  return q;
}

// STR$ of the number, its last two characters.
std::string two_chars(int16_t n) {
  const std::string text = NumText(static_cast<long>(n));
  return text.substr(text.size() - 2);
}

void write_numbers(int16_t current, int16_t count) {
  const std::string f = field_text(kQueueField);
  PutSysField(
      kQueueField,
      f.substr(0, kEntryChars) + two_chars(clamp_index(current)) + two_chars(clamp_index(count)),
      "");
}

// Entry k (1 to 25) as its 6 characters.
std::string entry_text(int16_t k) {
  if (k < 1 || k > kQueueEntries) return kBlankEntry;
  return field_text(static_cast<int16_t>(kQueueField - 1 + k)).substr(0, kEntryChars);
}

// Entry 1 shares field 168 with the numbers, which stay as they are.
void set_entry_text(int16_t k, const std::string& text) {
  if (k < 1 || k > kQueueEntries) return;
  std::string entry = text.substr(0, kEntryChars);
  entry.resize(kEntryChars, ' ');
  if (k == 1) {
    PutSysField(kQueueField, entry + field_text(kQueueField).substr(kEntryChars), "");
  } else {
    PutSysField(static_cast<int16_t>(kQueueField - 1 + k), entry, "");
  }
}

ProcessEntry entry_at(int16_t k) {
  const std::string text = entry_text(k);
  ProcessEntry e;
  e.Number = NumericValue16(text.substr(0, 4));
  e.FlagA = text[4];
  e.FlagB = text[5];
  return e;
}

}  // namespace

void QueueNumbers(int16_t& current, int16_t& count) noexcept {
  current = 0;
  count = 0;
  try {
    const Numbers q = read_numbers();
    current = q.current;
    count = q.count;
  } catch (...) {
  }
}

std::string ProcessEntryText(const ProcessEntry& entry) {
  std::string number = std::to_string(entry.Number).substr(0, 4);
  return std::string(4 - number.size(), ' ') + number + entry.FlagA + entry.FlagB;
}

int16_t AddProcess(const ProcessEntry& entry) noexcept {
  try {
    // An entry holds its number in 4 characters: a longer one would be
    // cut into another process's number (12345 would run 1234).
    if (std::to_string(entry.Number).size() > 4) return -1;
    Numbers q = read_numbers();
    if (q.count >= kQueueEntries) return -1;
    q.count = static_cast<int16_t>(q.count + 1);
    set_entry_text(q.count, ProcessEntryText(entry));
    write_numbers(q.current, q.count);
    return 0;
  } catch (...) {
    return -1;
  }
}

int16_t GetCurrentProcess(ProcessEntry& entry) noexcept {
  entry = ProcessEntry{};
  try {
    const Numbers q = read_numbers();
    if (q.current == 0) return q.count <= 0 ? int16_t{-1} : int16_t{-2};
    entry = entry_at(q.current);
    return 0;
  } catch (...) {
    return -1;
  }
}

int16_t NextProcess(int16_t back, ProcessEntry& entry) noexcept {
  ProcessEntry current;
  (void)GetCurrentProcess(current);
  const Numbers q = read_numbers();
  if (back == 0 && q.current < q.count && current.FlagA != 'B') {
    StepForwardProcess();
  } else {
    StepBackProcess();
  }
  return GetCurrentProcess(entry);
}

// Each pass removes an entry or moves the index up, so the loop ends.
void StepForwardProcess() noexcept {
  try {
    for (;;) {
      Numbers q = read_numbers();
      if (q.current > 0 && entry_at(q.current).FlagA == 'F') {
        for (int16_t i = q.current; i < q.count; ++i)
          set_entry_text(i, entry_text(static_cast<int16_t>(i + 1)));
        q.count = static_cast<int16_t>(std::max(0, q.count - 1));
      } else {
        q.current = clamp_index(static_cast<int16_t>(q.current + 1));
      }
      write_numbers(q.current, q.count);
      if (!(q.count > q.current && entry_at(q.current).FlagA == 'B')) return;
    }
  } catch (...) {
  }
}

// Invariant: the index stops at 0 (no entry current); field 167, which
// lies before the queue, is never taken for an entry.
void StepBackProcess() noexcept {
  try {
    int16_t current = read_numbers().current;
    while (current > 0) {
      current = static_cast<int16_t>(current - 1);
      write_numbers(current, current);
      if (current == 0 || entry_at(current).FlagA != 'F') return;
    }
  } catch (...) {
  }
}

int16_t RemoveProcess(int16_t number) noexcept {
  try {
    Numbers q = read_numbers();
    int16_t result = -1;
    for (int16_t i = 1; i <= q.count; ++i) {
      if (entry_at(i).Number != number) continue;
      if (i == q.current) return -2;
      if (q.current > i) q.current = static_cast<int16_t>(q.current - 1);
      for (int16_t j = i; j < q.count; ++j)
        set_entry_text(j, entry_text(static_cast<int16_t>(j + 1)));
      set_entry_text(q.count, kBlankEntry);
      q.count = static_cast<int16_t>(q.count - 1);
      write_numbers(q.current, q.count);
      result = 0;
      // The entry that moved into place i is not compared again.
    }
    return result;
  } catch (...) {
    return -1;
  }
}

}  // namespace lib::system
