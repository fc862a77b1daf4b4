#pragma once
// Look-ups in the salary-standard tables that come filled in the database file and are only
// read: post wage, grade wage, the starting grade and grade ceiling of a post, post levels,
// the pay of one more step and a person's professional post level.
//
// Every look-up gives text. A missing standard gives the empty text (the grade ceiling gives
// "0"); callers count an empty text as 0. Database errors pass to the caller.
//
// Arguments named `post` in a QString& are in-out: the look-up may convert the caller's
// variable (a level number to its post name or back) and the caller sees the converted value.
// The && overloads take a temporary for callers that do not need the conversion back.

#include "GradeKey.h"
#include "PersonHistory.h"
#include "Standards.h"
#include "Values.h"

#include <QString>

namespace kav {

// The post wage (岗位工资). nonLeading "是" or "1" reads the 非领导 column of a 公务员 post.
// A 公务员 办事员 with education exactly 专科 or 本科 is priced as 科员 (the post stays).
// 事业管理 and 事业技工 level numbers turn into post names, 事业专技 post names into levels.
QString GetPostWage(Standards& standards, const QString& category, QString& post, const QString& nonLeading,
                    const QString& education);
QString GetPostWage(Standards& standards, const QString& category, QString&& post, const QString& nonLeading,
                    const QString& education);

// The grade wage (薪级工资) of a grade key. The post matters only for 机关技工 (the technical
// grade); a 公务员 key without a dot finds no row.
QString GetGradeWage(Standards& standards, const QString& category, const QString& post,
                     const QString& gradeKey);

// The starting grade of a post: 级别起 for 公务员, the starting 薪级 for the 事业 categories,
// empty for the organ workers. A 事业专技 post name turns into its level.
QString GetPostStartingGrade(Standards& standards, const QString& category, QString& post);
QString GetPostStartingGrade(Standards& standards, const QString& category, QString&& post);

// The highest 级别 a 公务员 post reaches (gwyqd.级别止), "0" when the post has no row.
QString GetPostGradeCeiling(Standards& standards, const QString& post);

// The number of 公务员 posts (gwyzwgz) whose 领导 wage lies strictly between the two amounts,
// police ranks (职务 containing 警) left out: how many posts a move between two wages skips.
int CountCivilServantPostsBetween(Standards& standards, const Amount& low, const Amount& high);

// The post level of a post name or level number; empty for 公务员 and anything unknown.
// Needs no table: the form without a database serves callers that have none at hand.
QString GetPostLevel(const QString& category, const QString& post);
inline QString GetPostLevel(Standards&, const QString& category, const QString& post) {
    return GetPostLevel(category, post);
}

// The pay of one more step: the fixed increment of a 公务员 级别 (empty for 级别 1), or for
// 机关技工 the wage of the next step of the technical grade minus that of this step. When the
// next step has no standard the increment is empty, not minus the current wage. Empty for
// the other categories.
QString GetStepIncrement(Standards& standards, const QString& category, const QString& levelOrGrade,
                         const QString& step);

// The post level of the person's newest career record when it is a 事业专技 record, else empty.
QString GetProfessionalPostLevel(const PersonHistory& person);

// The fixed post-level maps. Empty when the name or level is not in the map.
QString ManagementPostName(const QString& level);    // 事业管理: "3" -> 厅局级
QString SkilledWorkerPostName(const QString& level); // 事业技工: "2" -> 技师
QString ProfessionalPostLevel(const QString& name);  // 事业专技: 中级 -> "10"
// The starting 薪级 of a 事业专技 post level "1" to "13"; empty for any other text.
QString ProfessionalStartingGrade(const QString& level);

} // namespace kav
