// form_hooks.cpp: the program's form hooks and its required-field rule.
// Each program registers its four handlers once at start (SetFormHooks);
// the engine calls them under their own names, and a hook the program
// did not register does nothing, so a form runs unchanged in tests and in
// programs that need no hook. The engine itself is form_engine.cpp.
#include <utility>

#include "lib/ui/forms.h"

namespace lib::ui {

namespace form_detail {
// The library's rule, and the utilities program's: a type of exactly "r"
// must not be left blank. The set-up and sign-on programs turn it off.
bool exact_r_required = true;
}  // namespace form_detail

namespace {

FormHooks program_hooks;

void call(const FormHook& hook, const std::string& screen, std::vector<FieldPos>& positions,
          std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
          int16_t& field, int16_t& exit) {
  if (hook) hook(screen, positions, values, types, key, field, exit);
}

}  // namespace

void SetFormHooks(FormHooks hooks) noexcept {
  program_hooks = std::move(hooks);
}

void set_form_required_rule(bool exact_r_is_required) noexcept {
  form_detail::exact_r_required = exact_r_is_required;
}

void ScreenBegin(const std::string& screen, std::vector<FieldPos>& positions,
                 std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
                 int16_t& field, int16_t& exit) noexcept {
  call(program_hooks.ScreenBegin, screen, positions, values, types, key, field, exit);
}

void FieldBegin(const std::string& screen, std::vector<FieldPos>& positions,
                std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
                int16_t& field, int16_t& exit) noexcept {
  call(program_hooks.FieldBegin, screen, positions, values, types, key, field, exit);
}

void FieldEnd(const std::string& screen, std::vector<FieldPos>& positions,
              std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
              int16_t& field, int16_t& exit) noexcept {
  call(program_hooks.FieldEnd, screen, positions, values, types, key, field, exit);
}

void ScreenAccept(const std::string& screen, std::vector<FieldPos>& positions,
                  std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
                  int16_t& field, int16_t& exit) noexcept {
  call(program_hooks.ScreenAccept, screen, positions, values, types, key, field, exit);
}

}  // namespace lib::ui
