#pragma once
// The placement-reason code (dab.高套低套原因) as six groups of choices: digit k of the code is
// the number of the reason chosen in group k, 0 for none; a code without any reason is stored
// as the empty text.

#include <QString>

#include <array>

namespace kav::stafflist {

inline constexpr int kPlacementGroups = 6;
// How many reasons each group offers.
inline constexpr std::array<int, kPlacementGroups> kPlacementGroupSizes{2, 4, 2, 3, 2, 8};

// The reason chosen in each group, 0 for none.
using PlacementTicks = std::array<int, kPlacementGroups>;

// The choices a code stands for, its digits read by PlacementCodeDigit as the salary engine
// reads them: a position the code lacks chooses nothing in its group ("1" is the first reason
// of group 1), characters after the sixth mean nothing; a digit beyond its group's size, or
// anything but a digit, chooses nothing in its group.
PlacementTicks PlacementTicksOf(const QString& code);
// The code to store after the clerk's choices in the boxes that showed `code`. While the choices
// are still those the code shows, the code itself, unchanged. Otherwise six digits, group 1
// first: a group whose choice changed has the reason now chosen (0 for none), every other group
// keeps the digit the code has, one beyond its group's reasons included, since the engine pays
// for it; "000000" is the empty text.
QString PlacementCodeAfter(const QString& code, const PlacementTicks& ticks);

} // namespace kav::stafflist
