// print_dialogs.h: the dialogs of the print layer (its yes/no questions,
// error boxes, program exception, status text and the page header's
// diagnostic pause), installed into lib/print when the screen starts.
#pragma once

namespace lib::ui {

void InstallPrintDialogs() noexcept;

}  // namespace lib::ui
