#pragma once
// The yearly progression: the records no career event causes. For every year from 2007 (2008
// for some categories) up to the current one the drivers call the grade promotion, the step
// raise and the new hire's confirmation in a fixed order, and afterwards the education regrade
// once more against the current month. Each yearly procedure looks for its own record first,
// so the drivers may run any number of times over unchanged data and write nothing the second
// time; they never delete anything themselves.
//
// The second half of this header holds what the yearly procedures share: reading the person's
// rows, and pricing and writing a progression row (正常晋级, 正常晋档, 转正定级) with its summary
// update. The career-event engine has its own row writer; it lives above this library, so the
// progression cannot call it and writes its few row shapes here.

#include "EngineContext.h"
#include "RecordHelpers.h"
#include "Values.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kav {

// Regenerates one person's yearly records up to the current year, then applies the education
// regrade against the current month. Sets ctx.CurrentUnitCode to the person's unit.
void RunPersonProgression(EngineContext& ctx, const QString& personKey);

// The same for every person of the unit ctx.CurrentUnitCode, in the order of 序号, advancing
// ctx.progress once per person. Each person's work is one transaction: an error ends the run,
// and what was done for the persons before stays.
void RunUnitProgression(EngineContext& ctx);

namespace prog {

// Change reasons the progression writes or looks for.
inline const QString kReasonGradePromotion = QStringLiteral("正常晋级");
inline const QString kReasonStepRaise = QStringLiteral("正常晋档");
inline const QString kReasonConfirmation = QStringLiteral("转正定级");
inline const QString kReasonApprentice = QStringLiteral("学徒第二年");
inline const QString kReasonRegrade = QStringLiteral("转定级");
inline const QString kReasonAllowance = QStringLiteral("津贴补贴");
inline const QString kReasonReform = QStringLiteral("2006套改");
inline const QString kReasonNewHire = QStringLiteral("新参加工作");
inline const QString kReasonPostChange = QStringLiteral("职务变动");
inline const QString kReasonHired = QStringLiteral("聘用岗位");
inline const QString kReasonPostMove = QStringLiteral("岗位变动");

// The month the reform took effect; a probation ending then or before is covered by it.
inline const QString kReformMonth = QStringLiteral("2006.07");

bool IsInstitution(const QString& category); // 事业管理, 事业专技, 事业技工, 事业普工
bool IsKnownStaffCategory(const QString& category);

// The person's staff row, or nothing.
std::optional<Row> ReadStaff(Db& db, const QString& key);
// The person's career rows, oldest first (by 变化年月).
RecordSet CareerRows(Db& db, const QString& key);
// The same, from the running progression's snapshot when it is this person's.
RecordSet CareerRows(EngineContext& ctx, const QString& key);
// The two steps every yearly procedure takes before its own record: the allowance standards that
// came into force since the person's last change are written up to the year's January, and a
// regrade for an education finished before the year is brought forward. Each re-reads the staff
// row into summary when it wrote something.
void CatchUpAllowanceStandards(EngineContext& ctx, const QString& key, const QString& january,
                               std::optional<Row>& summary);
void RegradeBeforeYear(EngineContext& ctx, const QString& key, const QString& year, std::optional<Row>& summary);

// Whether the person has any salary-change row of the reason.
bool HasSalaryRowOfReason(Db& db, const QString& key, const QString& reason);
// Whether the person has a post record: 职务变动, 聘用岗位, 岗位变动, 转正定级 or 2006套改.
bool HasPostRecord(Db& db, const QString& key);
// The month of the earliest post record, or empty.
QString FirstPostRecordMonth(Db& db, const QString& key);
// Writes one column of the staff row (任职时间, 考核年起).
void SetStaffYear(Db& db, const QString& key, const QString& column, const QString& year);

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
WrittenRow WriteProgressionRow(EngineContext& ctx, const ProgressionRow& row);

// The 23 columns of a salary-change row, in their insert order.
QString SalaryColumns();

} // namespace prog
} // namespace kav
