#pragma once
// Puts the printed forms into the program: the printer and preview as the form output, and the
// print dialog behind the main window's print command. Pass it to RunProgram.

#include "UiContext.h"

namespace kav {

void InstallPrinting(UiContext& ctx);

} // namespace kav
