#pragma once
// The keyboard habits of every window of the program, set once on the application object:
// Enter on a focused push button presses it, as Space does, so a form is filled and saved
// from the keyboard alone (Enter moves from field to field and lands on the save button);
// and the control that has the keyboard focus is always marked, whether it was reached by
// Enter, Tab or the mouse, so the clerk sees where typing goes.

class QApplication;

namespace kav {

// Installs both habits; a second call changes nothing.
void InstallKeyboardHabits(QApplication& app);

} // namespace kav
