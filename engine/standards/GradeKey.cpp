/*
 * Treats grade keys as text split at the first dot, with each piece read as a whole number, so
 * steps are raised and grades compared piece by piece rather than as one decimal. SplitGradeKey
 * and GradeWholeNumber are the base for the level, step, raise and compare helpers; keys without a
 * dot fall back to whole-value arithmetic through Val.
 */
#include "GradeKey.h"

#include "Values.h"

namespace kav {

GradeKeyParts SplitGradeKey(const QString& key) {
    GradeKeyParts p;
    // Only the first dot splits, so "24.10.3" gives level "24" and step "10.3".
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        p.level = key;
        return p;
    }
    p.hasDot = true;
    p.level = key.left(dot);
    p.step = key.mid(dot + 1);
    return p;
}

QString ComposeGradeKey(int level, int step) {
    return QString::number(level) + QLatin1Char('.') + QString::number(step);
}

int GradeWholeNumber(const QString& piece) {
    // The piece's leading number, its whole part only: a step is never a fraction.
    return int(Val(piece).wholePart());
}

int GradeLevelOf(const QString& key) {
    return GradeWholeNumber(SplitGradeKey(key).level);
}

int GradeStepOf(const QString& key) {
    const GradeKeyParts p = SplitGradeKey(key);
    return GradeWholeNumber(p.hasDot ? p.step : p.level);
}

QString RaiseGradeStep(const QString& key, int steps) {
    if (key.isEmpty()) return QString();
    const GradeKeyParts p = SplitGradeKey(key);
    if (p.hasDot) return p.level + QLatin1Char('.') + QString::number(GradeWholeNumber(p.step) + steps);
    // A dotless key is raised as a value: "5" with 2 steps gives "7".
    return (Val(key) + Amount::fromInt(steps)).toPlain();
}

int CompareGradeKeys(vocab::StaffCategory category, const QString& a, const QString& b) {
    if (category == vocab::StaffCategory::CivilServant) {
        const int la = GradeLevelOf(a), lb = GradeLevelOf(b);
        // "24.3" against "25.9" gives 1, because 级别 24 ranks above 25 whatever the steps.
        if (la != lb) return la < lb ? 1 : -1; // the smaller 级别 is the higher grade
        const GradeKeyParts pa = SplitGradeKey(a), pb = SplitGradeKey(b);
        const int sa = GradeWholeNumber(pa.step), sb = GradeWholeNumber(pb.step);
        // A civil key without a dot has an empty step, which reads as 0.
        return sa == sb ? 0 : (sa > sb ? 1 : -1);
    }
    const Amount va = Val(a), vb = Val(b);
    // Other categories compare as numbers, so "12" ranks above "5" even though it sorts before it
    // as text.
    return va == vb ? 0 : (va > vb ? 1 : -1);
}

int CompareGradeKeys(const QString& category, const QString& a, const QString& b) {
    return CompareGradeKeys(vocab::ParseStaffCategory(category), a, b);
}

} // namespace kav
