#pragma once
// The values the windows hand to each other: the unit last chosen in a tree, a value carried
// into a modal window and its result back, and the flags that make the main window reload.

#include <QString>

namespace kav {

struct AppState {
    QString CurrentUnitCode;
    QString CurrentUnitName;
    int SelectedNodeIndex = 0;
    QString DialogValue;
    QString DialogValue2;
    QString DialogTag;
    QString EditMode;
    bool RefreshFlag = false;
    QString OperatorName;
};

} // namespace kav
