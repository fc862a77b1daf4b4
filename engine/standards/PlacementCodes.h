#pragma once
// Placement-reason codes (dab.高套低套原因): six digits, one per group of reasons, that place a
// person higher or lower than the 2006 reform tables give.
//
// A raise or a cut is a whole number of tenths: its whole part counts 级别 and its tenths digit
// steps (档次, or 薪级 in the 事业 categories). 1.8 is one 级别 and eight steps. Holding the
// count of tenths keeps the split exact; no floating point is involved anywhere.

#include "PersonHistory.h"

#include <QString>

namespace kav {

struct PlacementTenths {
    int tenths = 0;
    // The whole 级别 and the remaining steps: 18 tenths -> 1 级别 and 8 steps.
    int levels() const { return tenths / 10; }
    int steps() const { return tenths % 10; }
    bool isZero() const { return tenths == 0; }
    // The shortest decimal text: "1.8", "0.4", "1", "0".
    QString toText() const;
    friend bool operator==(PlacementTenths a, PlacementTenths b) { return a.tenths == b.tenths; }
};

// The digit at a position 1 to 6 of a code; a missing position or a non-digit reads 0, so a
// short code counts the positions it has ("1" is digit 1 at 1). The one reading of a code: the
// placement-reason dialog ticks its boxes by it too.
int PlacementCodeDigit(const QString& code, int position);

// The raise of a code for a category (the sum over digits 1 to 5), 0 to 1.9.
PlacementTenths HighPlacementRaiseOf(const QString& code, const QString& category);
// The cut of a code for a category (digit 6), 0 to 1.1.
PlacementTenths LowPlacementCutOf(const QString& code, const QString& category);

// The raise of the person's code; the category is that of the newest career record (empty
// without one). 0 without a staff record or with an empty code.
PlacementTenths GetHighPlacementRaise(const PersonHistory& person);
// The cut of the person's code, as above.
PlacementTenths GetLowPlacementCut(const PersonHistory& person);
// The 级别 shift (0, 1 or 2) added to a reform-table 级别 before the yearly grade promotion
// compares it with the person's 级别.
int GetLowPlacementGradeShift(const PersonHistory& person);

} // namespace kav
