#pragma once
// The keyboard and wheel habits of every window of the program, set once on the application
// object:
// - Enter presses a push button only when the button has the focus (as Space does), or when it
//   is the one default button a window names itself; Enter in a text box, list, tree, check box
//   or option presses nothing from afar. So a form is filled and saved from the keyboard alone
//   (Enter moves from field to field and lands on the save button).
// - The wheel over a drop-down box whose list is not shown open changes nothing; it scrolls what
//   holds the box, as over any other field.
// - Up and Down in the open editor of a table's cell (a text box, or a drop-down box whose list is
//   not shown open) store the cell and close its editor before the table moves on, also on the
//   first or the last row: what is typed next starts the cell afresh. The table's own handling of
//   the keys (moving to another row, adding a new row) follows as from a cell without an editor.
// - The control that has the keyboard focus is always marked, whether it was reached by Enter,
//   Tab or the mouse, so the clerk sees where typing goes.

class QApplication;

namespace kav {

// Installs the habits; a second call changes nothing.
void InstallKeyboardHabits(QApplication& app);

} // namespace kav
