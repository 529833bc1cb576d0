// program_queue.h: the program-control queue (module TXSYPCTL): the
// processes of a menu option that the menu program runs one after the
// other. It lives in system-control fields 168 to 192 and so travels with
// the shared block; every operation changes the record in memory only.
// The sign-on program fills it (AddProcess); the menu program works
// through it with the stepping operations.
#pragma once

#include <cstdint>
#include <string>

namespace lib::system {

inline constexpr int16_t kQueueEntries = 25;
inline constexpr int16_t kQueueField = 168;  // entry 1 and the two numbers

// One queue entry. In the record: the number right-justified in 4
// characters (blank-padded on the left), flag A, flag B.
struct ProcessEntry {
  int16_t Number = 0;
  char FlagA = ' ';  // "F": dropped when the queue steps on from it; "B": passed over
  char FlagB = ' ';  // carried along, not interpreted here
};

// Field 168 (and 167 + k for entry k):
//   CHARACTERS  CONTENT
//   1-6         entry 1
//   7-8         current index: the entry being run, 0 = none yet
//   9-10        count: number of entries, at most 25
// The two numbers are written as STR$ of the number, its last two
// characters (" 0", "12", "-1"), and read back by their numeric value. An
// empty field 168 is an empty queue.
//
// Numbers outside 0 to 25 in a damaged record are read as the nearest of
// those, so no operation ever touches a field outside 168 to 192.

// Appends entry: 0, or -1 when the queue already holds 25 entries or the
// number does not fit its 4 characters (-999 to 9999); nothing changes
// then.
[[nodiscard]] int16_t AddProcess(const ProcessEntry& entry) noexcept;
// The current entry: 0; -1 when the queue is empty; -2 when entries are
// queued but none is current yet. With -1 and -2 entry is number 0 with
// blank flags.
[[nodiscard]] int16_t GetCurrentProcess(ProcessEntry& entry) noexcept;
// One step forward (back 0) or back, then GetCurrentProcess. A forward
// step at the end of the queue, or from an entry flagged "B", steps back.
[[nodiscard]] int16_t NextProcess(int16_t back, ProcessEntry& entry) noexcept;
// Forward: an entry flagged "F" is removed as the queue leaves it; entries
// flagged "B" are passed over.
void StepForwardProcess() noexcept;
// Back: the entries behind the new current one are dropped (the count
// becomes the new index); entries flagged "F" are passed over. With no
// entry current it does nothing: the index never falls below 0.
void StepBackProcess() noexcept;
// Removes the entry with this number: 0; -1 when there is none; -2 when it
// is the current entry (it stays).
[[nodiscard]] int16_t RemoveProcess(int16_t number) noexcept;
// The current index and the count of field 168.
void QueueNumbers(int16_t& current, int16_t& count) noexcept;
// The 6 characters of an entry in the record.
std::string ProcessEntryText(const ProcessEntry& entry);

}  // namespace lib::system
