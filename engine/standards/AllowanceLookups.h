#pragma once
// Allowance look-ups: 津贴补贴 from the allowance standards (jtbt), 边远津贴 from the
// remote-area standards (byjt), and what a person's special post earns.
//
// A standard is valid from its month: a look-up for a month takes the newest row dated on or
// before it (months compare as 'YYYY.MM' text). Among several rows of one month and post the
// last entered is read. A missing standard gives the empty text.

#include "PersonHistory.h"
#include "Standards.h"
#include "Values.h"

#include <QString>

namespace kav {

// A police rank is looked up as the administrative post of the same rank (一级警长 县处级,
// 二级警长 副县处级, 三级警长 乡科级, 四级警长 and 一级警员 副乡科级, 二级警员 科员,
// 三级警员 办事员); every other post unchanged.
QString MapPoliceRank(const QString& post);

// The 津贴金额 of the allowance standard in force at the month, as stored, or empty.
// postLevel (岗位) is in-out: a non-empty level must match the row's 岗位; an empty one is, for
// 事业专技, set to the post's level and then required; otherwise 岗位 is not looked at.
// The person key is accepted for the callers' sake and not used.
QString GetAllowanceAmount(Standards& standards, const QString& personKey, const QString& category,
                           const QString& post, QString& postLevel, const QString& month);
QString GetAllowanceAmount(Standards& standards, const QString& personKey, const QString& category,
                           const QString& post, QString&& postLevel, const QString& month);

// The 执行年月 of the newest allowance standard, or "2050.01" (later than any real month) when
// there is none.
QString GetLastAllowanceStandardMonth(Standards& standards);

// The remote-area allowance (边远津贴) in force at the month, or empty. post is in-out: an
// empty post becomes the category's entry post for 初中.
QString GetRemoteAreaAllowance(Standards& standards, const QString& category, QString& post,
                               const QString& month);
QString GetRemoteAreaAllowance(Standards& standards, const QString& category, QString&& post,
                               const QString& month);

// The kinds of 特殊岗位 of a career record.
enum class SpecialPostKind {
    None,                    // 否, empty, NULL, anything else
    TeacherNurse,            // 教护 (also the old value 是)
    SpecialEducation,        // 特教
    AgricultureForestryWater // 农林水
};
// The kind of a stored 特殊岗位 text (trimmed).
SpecialPostKind ReadSpecialPostKind(const QString& stored);
// The normalised text written to gzbd.特殊岗位: "教护", "特教", "农林水" or empty.
QString SpecialPostKindText(SpecialPostKind kind);

// 特殊津贴3 of the person's special post (newest career record), or empty: 特教 15% of post
// wage + grade wage rounded up to a whole yuan; 农林水 the grade wage one step higher minus
// the grade wage handed in. When the higher step has no standard, 农林水 earns nothing
// (empty) rather than a negative allowance. The month is accepted and not used.
QString GetSpecialPostAllowance(Standards& standards, const PersonHistory& person, const QString& postWage,
                                const QString& gradeWage, const QString& gradeKey, const QString& month);

// The rate that picks the rule above: 0.15 for 特教, 1 for 农林水, 0 otherwise.
Amount GetSpecialPostRate(const PersonHistory& person);

// Whether the 10% 教护 column is earned: 特殊岗位 是, 教护 or 特教, except 特教 for 事业技工 and
// 事业普工. False without a career record.
bool EarnsTeacherNurseAllowance(const PersonHistory& person);

// The normalised special-post text of the person's newest career record.
QString GetSpecialPostKind(const PersonHistory& person);

} // namespace kav
