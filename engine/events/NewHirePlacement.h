#pragma once
// The first salary-change row of a person whose 新参加工作 career event names no post.
//
// When the person started decides what is written, measured against the July 2006 reform:
// early starters get a 2006套改 row dated 2006.07 placed by the reform tables (never below the
// confirmation grade); those who started shortly before the reform get a 2006套改 row at the
// start grade of their education or at the probation wage; from 2006.07 on a 新参加工作 row
// dated the start month. The staff row then mirrors the new row.

#include "EngineContext.h"

#include <QString>

namespace kav {

// Writes one gzbd row for the person and updates the person's dab row (工作时间 = the start
// month, then 职务类别, 职务, 档次, 级别, 工资, 津贴, 合计). A category outside the seven writes
// nothing. It deletes nothing and does not look for an existing row: the callers delete the
// person's salary-change rows first. A person without a staff row raises DbError before
// anything is written; database errors pass to the caller.
void PlaceNewHire(EngineContext& ctx, PersonHistory& person, const QString& category,
                  const QString& startMonth, const QString& education);

} // namespace kav
