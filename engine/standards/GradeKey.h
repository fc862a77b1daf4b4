#pragma once
// Grade keys: how a grade is named in every salary that is priced.
//
// A grade key names a grade as text. For 公务员 it is 级别 "." 档次 ("27.1", "24.10"); the
// part after the dot is a whole step number, so "24.10" is step 10 of 级别 24 and never the
// decimal 24.1. For the six other categories it is the plain step or 薪级 number ("5").
// Keys are therefore split and compared as text pieces read as whole numbers, never as one
// decimal number.

#include "Vocabulary.h"

#include <QString>
#include <QStringList>

namespace kav {

// A grade key split at its first dot. Without a dot, level holds the whole key and step is
// empty.
struct GradeKeyParts {
    QString level;
    QString step;
    bool hasDot = false;
};
GradeKeyParts SplitGradeKey(const QString& key);

// "级别.档次" of two whole numbers: ComposeGradeKey(24, 10) = "24.10".
QString ComposeGradeKey(int level, int step);

// The leading whole number of a key piece ("10" -> 10, "" -> 0, "x" -> 0).
int GradeWholeNumber(const QString& piece);
// The whole 级别 before the dot (or of the whole key when it has none).
int GradeLevelOf(const QString& key);
// The whole step after the dot; for a key without a dot, its whole number.
int GradeStepOf(const QString& key);

// The key with its step raised (or lowered, for a negative count) by whole steps: with a dot
// 级别 "." (档次 + steps), else the number + steps. RaiseGradeStep("20.4", 1) = "20.5",
// RaiseGradeStep("24.9", 1) = "24.10", RaiseGradeStep("5", 2) = "7". An empty key stays empty.
QString RaiseGradeStep(const QString& key, int steps);

// Compares two grades of one category: > 0 when a is the higher grade, 0 when equal, < 0
// when lower. 公务员: the smaller 级别 is higher, then the larger 档次, both whole numbers.
// Other categories: the larger number is higher (薪级 and steps may carry no dot).
int CompareGradeKeys(vocab::StaffCategory category, const QString& a, const QString& b);
int CompareGradeKeys(const QString& category, const QString& a, const QString& b);

} // namespace kav
