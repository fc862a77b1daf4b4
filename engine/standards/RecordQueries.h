#pragma once
// Questions the engine asks about a person again and again: education, the month work began,
// service years, weak appraisals, category changes, the newest salary change; and the small
// arithmetic helpers the windows use too.
//
// Month arithmetic itself (AddMonths, the 'YYYY.MM' helpers) lives in Values.h of the core.
// "2050-01-01" stands for a month that does not exist and compares greater than any real one.
// Among records of the same month the one entered last counts as the newer.

#include "Db.h"
#include "PersonHistory.h"
#include "Values.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace kav {

// The month that does not exist, given when a person has no start or reform month.
inline const QString kNoMonth = QStringLiteral("2050-01-01");

// The education ladder (EducationLevel), lowest first: 1 初中; 2 高中, 中专; 3 专科, 大学专科;
// 4 本科, 大学本科; 5 双学士, 研究生班; 6 硕士, 硕士研究生, 研究生; 7 博士, 博士研究生.
// 0 for any other text.
int EducationRung(const QString& education);

// The questions below are asked of the person's history a computation loaded; the forms that
// take a database and a key read the tables through the record layer, for callers outside a
// computation (a report, a statistic, a window). Both forms apply the same rules to the rows.

// The trimmed 学历 of the newest education record (by 毕业年月); "初中" without one or when empty.
QString GetLatestEducation(const PersonHistory& person);
// The same over the records graduated on or before the month.
QString GetEducationAt(const PersonHistory& person, const QString& month);
// The 毕业年月 of the newest education record when the person has two or more, else empty.
QString GetLatestGraduationIfSeveral(const PersonHistory& person);

// The 变化年月 of the person's first career record when it is 新参加工作, else "2050-01-01".
// Records without a month (empty, blank or NULL) are not counted.
QString GetStartWorkMonth(const PersonHistory& person);
QString GetStartWorkMonth(Db& db, const QString& personKey);
// Deletes the person's 不定等次 appraisal of the year work began (as GetStartWorkMonth gives it):
// an appraisal of an unfinished first year does not count against the person. Nothing without a
// start month. Wherever the start month is read for the yearly rules, this comes with it.
void RemoveStartYearUndeterminedAppraisal(PersonHistory& person);
void RemoveStartYearUndeterminedAppraisal(Db& db, const QString& personKey);

// The schooling years that count (学制 of the 套改学年 是 records, the running sum rounded to a
// whole number, halves to even, after each addition) minus the deducted years (扣减年限).
int GetSchoolingAdjustment(const PersonHistory& person);

// Service years at a year ('YYYY'): year - start year + 1 + schooling adjustment. The start
// year is that of the earliest 新参加工作 career record; without one (or without its month)
// there is nothing to count from and the result is empty.
QString GetServiceYears(const PersonHistory& person, const QString& year);
QString GetServiceYears(Db& db, const QString& personKey, const QString& year);
// The same less the weak appraisals before the year: the years that index the reform tables.
QString GetCreditedServiceYears(const PersonHistory& person, const QString& year);
QString GetCreditedServiceYears(Db& db, const QString& personKey, const QString& year);

// Years in the current post (dab.职务) at a year: year - the post's start year + 1. The start is
// the first career record with that post whose reason is neither 奖励 nor 浮转固, else the
// 转正定级 salary change; nothing when neither gives a month.
std::optional<int> GetYearsInCurrentPost(const PersonHistory& person, const QString& year);
std::optional<int> GetYearsInCurrentPost(Db& db, const QString& personKey, const QString& year);

// The number of weak appraisals with 考核年度 before the year (text comparison).
int CountWeakAppraisalsBefore(const PersonHistory& person, const QString& year);

// Whether the two newest career records differ in 职务类别 (false with fewer than two).
bool HasCategoryChanged(const PersonHistory& person);

// The greatest 执行年月 of the person's salary-change records, trimmed; empty without one.
QString GetLastChangeMonth(const PersonHistory& person);

// Empty when the value reads as the number 0 (the empty text and NULL included), else the
// value's text unchanged: "0.00" -> "", "12.50" -> "12.50".
QString BlankIfZero(const QString& value);
QString BlankIfZero(const QVariant& value);
inline QString BlankIfZero(const char* value) {
    return BlankIfZero(QString::fromUtf8(value));
}

} // namespace kav
