#pragma once
// The keys of the grade-wage tables, and the rule that keeps every written grade on one of them.
//
// A grade is only worth writing when its table prices it: a step past the last one of a scale
// would give a row without its grade wage, and every later yearly row would copy the hole
// forward. So a writer that wants a grade the table does not hold keeps the person on the last
// step that exists. The test is on the table's keys, never on the amount found: the organ
// technical grades ship their keys with empty amounts and still end where their keys end.

#include "Standards.h"

#include <QString>

#include <optional>

namespace kav {

// The first and last step of one scale: a 公务员 级别's 档次 (gwyjbgz), an organ worker's
// technical grade's 标准 (jggrgw, 普工 for 机关普工), an institution category's 薪级.
struct ScaleSteps {
    int first = 0;
    int last = 0;
};

// The steps of the scale a grade key lies on; nothing when its table has no such scale (an
// unknown category or technical grade, a 公务员 级别 that does not exist, a 公务员 key without
// a dot). `post` matters only for 机关技工.
std::optional<ScaleSteps> GradeScaleOf(Standards& standards, const QString& category, const QString& post,
                                       const QString& gradeKey);

// Whether the key is one of its table's keys. An empty key names no grade and counts as held.
bool IsGradeInTable(Standards& standards, const QString& category, const QString& post,
                    const QString& gradeKey);

// The grade a writer takes when it wants `wanted`: `wanted` when the table holds it; on an
// existing scale the nearest end of it (a step past the last one stays on the last, one below
// the first on the first); where the scale itself does not exist (a 公务员 级别 past the table)
// the person's `current` grade when that one is held. Anything else is given back unchanged: a
// key no table knows is not this rule's to mend. Keys come back as 级别.档次 for 公务员 and as
// a plain number otherwise.
QString KeepGradeInTable(Standards& standards, const QString& category, const QString& post,
                         const QString& wanted, const QString& current = QString());

} // namespace kav
