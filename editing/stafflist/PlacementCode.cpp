#include "PlacementCode.h"

#include "PlacementCodes.h"

namespace kav::stafflist {

PlacementTicks PlacementTicksOf(const QString& code) {
    PlacementTicks ticks{};
    for (int k = 0; k < kPlacementGroups; ++k) {
        // Read as the engine reads it, so the boxes show the reasons it pays.
        const int d = PlacementCodeDigit(code, k + 1);
        if (d >= 1 && d <= kPlacementGroupSizes[size_t(k)]) ticks[size_t(k)] = d;
    }
    return ticks;
}

QString PlacementCodeOf(const PlacementTicks& ticks) {
    QString code;
    bool any = false;
    for (int k = 0; k < kPlacementGroups; ++k) {
        const int d = ticks[size_t(k)];
        const bool valid = d >= 1 && d <= kPlacementGroupSizes[size_t(k)];
        code += QChar(u'0' + (valid ? d : 0));
        any = any || valid;
    }
    return any ? code : QString(QLatin1String(""));
}

} // namespace kav::stafflist
