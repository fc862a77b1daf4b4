#pragma once
// What the yearly procedures (grade promotion, step raise, confirmation, allowance change,
// education regrade) share: small year helpers, the post-record questions, and pricing and
// writing a progression row (正常晋级, 正常晋档, 转正定级) with its summary update. The career-event
// engine has its own handlers; it lives above the progression, so a yearly step cannot call them.

#include "EngineContext.h"
#include "PersonHistory.h"
#include "Values.h"
#include "records/CareerEvents.h"
#include "records/StaffRecords.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kav {

namespace prog {

// Whether the person has a post record: 职务变动, 聘用岗位, 岗位变动, 转正定级 or 2006套改.
bool HasPostRecord(const PersonHistory& person);
// The month of the earliest post record, or empty.
QString FirstPostRecordMonth(const PersonHistory& person);
// A year text moved by whole years: ShiftYear("2010", -5) = "2005".
QString ShiftYear(const QString& year, int delta);
// The year's January, 'YYYY.01'.
QString JanuaryOf(const QString& year);
// The whole-number value of a stored year or grade piece; blank and empty count 0.
int WholeOf(const QString& text);

// A progression row: what differs from one yearly procedure to the next. Post wage and grade
// wage are looked up from category, wage post and grade key; 特殊津贴3 and 边远津贴 are looked up
// as of the allowance month; 房贴, 特殊津贴1 and 特殊津贴2 are carried from the previous row.
struct ProgressionRow {
    QString key;
    QString reason;
    QString category;
    QString unitName; // 所属单位
    QString month;    // 执行年月
    QString allowanceMonth;
    QString post; // 职务 written, and the post of the grade-wage and allowance look-ups
    QString wagePost;
    QString nonLeader;
    QString specialPost;
    QString level; // 级别 written
    QString step;  // 档次 written
    QString gradeKey;
    QString wageEducation;
    // 教护: recomputed (CeilInt of 10% of the two wages) when the person earns it, else carried.
    bool recomputeTeacherNurse = false;
    // 津贴补贴: looked up as of the allowance month under this category, else carried.
    bool lookUpAllowance = false;
    QString allowanceCategory;
    // The amount the increase is measured against.
    Amount increaseBase;
    // A person without any salary-change row gets the row too; carried columns are then empty.
    bool writeWithoutPreviousRow = false;
};

struct WrittenRow {
    bool written = false;
    QString gradeWage; // 薪级工资 as written
};

// Prices and inserts the row, then updates the staff summary (职务类别, 职务, 档次, 级别, 工资,
// 津贴, 合计). Writes nothing when a row of the reason exists at the month, or when the person
// has no salary-change row and the row does not ask to be written without one.
WrittenRow WriteProgressionRow(EngineContext& ctx, PersonHistory& person, const ProgressionRow& row);

} // namespace prog
} // namespace kav
