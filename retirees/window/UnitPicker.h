#pragma once
// The unit tree of the retired-staff windows: rebuilt from the units, highlighting the unit
// the list shows; a click makes the clicked unit the current one of the whole program.

#include "AppState.h"
#include "Db.h"

class QTreeWidget;

namespace kav {

// Fills the tree and selects the node of the current unit (the first unit when there is none,
// which becomes the current one). SelectedNodeIndex stays as it is. Signals are not raised.
void RebuildUnitTree(Db& db, AppState& state, QTreeWidget* tree);

} // namespace kav
