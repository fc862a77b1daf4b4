/*
 * Translates between the stored placement-reason code and one choice per group, read as the salary
 * engine reads it. PlacementCodeAfter rebuilds the code from the boxes but changes only the groups
 * the clerk changed.
 */
#include "PlacementCode.h"

#include "PlacementCodes.h"

namespace kav::stafflist {

PlacementTicks PlacementTicksOf(const QString& code) {
    PlacementTicks ticks{};
    for (int k = 0; k < kPlacementGroups; ++k) {
        // Read as the engine reads it, so the boxes show the reasons it pays.
        const int d = PlacementCodeDigit(code, k + 1);
        // A digit beyond its group's size ticks nothing. For example, a leading 3 in group 1 (two
        // reasons) leaves group 1 unticked.
        if (d >= 1 && d <= kPlacementGroupSizes[size_t(k)]) ticks[size_t(k)] = d;
    }
    return ticks;
}

QString PlacementCodeAfter(const QString& code, const PlacementTicks& ticks) {
    const PlacementTicks shown = PlacementTicksOf(code);
    // When nothing changed, the code comes back as handed in, including any characters after the
    // sixth.
    if (ticks == shown) return code;
    QString after;
    bool any = false;
    for (int k = 0; k < kPlacementGroups; ++k) {
        const int now = ticks[size_t(k)];
        const bool chosen = now >= 1 && now <= kPlacementGroupSizes[size_t(k)];
        // Unchanged groups copy the code's own digit, not the tick. So "300000" with group 2's
        // first box ticked becomes "310000", and the 3 is kept.
        const int d = now != shown[size_t(k)] ? (chosen ? now : 0) : PlacementCodeDigit(code, k + 1);
        after += QChar(u'0' + d);
        any = any || d != 0;
    }
    return any ? after : QString(QLatin1String(""));
}

} // namespace kav::stafflist
