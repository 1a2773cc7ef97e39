#pragma once

#include "services/MessageBoxHook.h"

// The real box, on the GUI thread: its parent is the active window (or the window in front), it
// comes up in front of that window and its buttons read in Portuguese. A test installs it as the
// handler to see the box itself.
TModalResult ShowMessageBoxDialog(const TMessageBoxRequest &request);

// Makes the real box the default whenever there is a display (without one the text goes to the log).
void InstallMessageBoxDialogs();
