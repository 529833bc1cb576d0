// dialogs.h: message boxes with up to three buttons, error boxes and the
// yes/no question. Message texts break lines at "|". Which form a yes/no
// question takes depends on the program (ask_yn_rule).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lib::ui {

struct MsgBoxStyle {
  int16_t Colour = 0;     // colour class of the box, its text and buttons
  int16_t Align = 0;      // 1 = lines left-aligned, otherwise centred
  std::string HelpTopic;  // 5 characters; blank or NUL = no help
};

// Where a button's label stands on the screen.
struct ButtonPos {
  int16_t Row = 0;
  int16_t Col = 0;
  int16_t Len = 0;
};

// Shows message in a box (top = 0: automatic size, returned in top,
// bottom, left, right) and returns the chosen button 1 to 3, or 0 when
// the box had no room for its buttons. An empty button1 means one "OK"
// button; an empty button2 ignores button3 too.
int16_t MsgBox(std::string_view message, const MsgBoxStyle& style, int16_t& top, int16_t& bottom,
               int16_t& left, int16_t& right, std::string_view button1, std::string_view button2,
               std::string_view button3) noexcept;
// Beeps and shows message with one "OK" button in colour class 5.
void ErrorBox(std::string_view message) noexcept;
// The number of "|"-separated lines and the length of the longest.
void MsgLines(std::string_view message, int16_t& lines, int16_t& width) noexcept;
// The button loop: moves the selection with the arrows, Tab and Shift-Tab,
// shows help on F1, and hands back any other hot key in key.
void PickButton(int16_t& selected, const std::vector<ButtonPos>& positions,
                const std::vector<std::string>& labels, const MsgBoxStyle& style,
                std::string_view help_topic, int16_t& key) noexcept;

// A yes/no (or other) question; returns the answer, one capital letter.
std::string AskYN(std::string_view prompt, std::string_view valid,
                  std::string_view default_answer) noexcept;

// The programs differ in when a "YN" question is a message box: the
// library's rule (not for site kinds "KQ" and "ZM"), the set-up program's
// (always) and the sign-on program's (not for "KQ"). A program sets its
// rule once at start.
enum class AskYNRule : int16_t { kLibrary = 0, kSetUp = 1, kSignOn = 2 };
void set_ask_yn_rule(AskYNRule rule) noexcept;

}  // namespace lib::ui
