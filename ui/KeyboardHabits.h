#pragma once
// The keyboard and wheel habits of every window of the program, set once on the application
// object:
// - Enter presses a push button only when the button has the focus (as Space does), or when it
//   is the one default button a window names itself; Enter in a text box, list, tree, check box
//   or option presses nothing from afar. So a form is filled and saved from the keyboard alone
//   (Enter moves from field to field and lands on the save button).
// - The wheel over a drop-down box whose list is not shown open changes nothing; it scrolls what
//   holds the box, as over any other field.
// - The control that has the keyboard focus is always marked, whether it was reached by Enter,
//   Tab or the mouse, so the clerk sees where typing goes.

class QApplication;

namespace kav {

// Installs the habits; a second call changes nothing.
void InstallKeyboardHabits(QApplication& app);

} // namespace kav
