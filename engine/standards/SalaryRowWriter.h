#pragma once
// Pricing and writing one salary-change row (gzbd) and copying it into the staff row (dab).
//
// Every career-event handler ends the same way: it takes the person's newest salary-change row
// and newest career row, settles a grade, prices it from the standard tables, inserts one row
// and updates the staff summary. WriteSalaryChangeRow does that once; a handler states only its
// grade and the few values in which it differs from the defaults below. The defaults are those
// of the grade-adjustment handlers (奖励 and its family).
//
// The writer is three steps: reading the facts (the two rows and every look-up), pricing them
// (no database: ReadSalaryRowFacts gives all it needs) and the write. The pieces are public
// too, for handlers whose row does not follow the common shape in every column.

#include "Db.h"
#include "EngineContext.h"
#include "SalarySums.h"
#include "Values.h"
#include "records/SalaryRows.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kav {

// How an amount is written into its text column.
enum class AmountForm {
    Fixed2, // two decimals: 1630.00, -40.00
    Whole,  // rounded half up to a whole number: 1630
    Plain,  // shortest decimal text: 1630, 1630.5; nothing gives 0
    AsGiven // the look-up's (or the carried) text unchanged; for a single looked-up column only
};
// The text of an amount in a form; AsGiven reads as Plain here (there is no text to keep).
QString FormAmountText(const Amount& amount, AmountForm form);

// Where 教护 comes from.
enum class TeacherNurseMode {
    Default,           // recompute for the four 事业 categories, carry for the others
    Recompute,         // CeilInt(10% of post wage + grade wage) when earned, else teacherNurseNotEarned
    Carry,             // the previous row's value
    RecomputeElseCarry // the rounded amount when earned, else the previous row's value
};

enum class AllowanceSource { LookedUp, Carried };

// The allowance columns of a salary-change row, as flags for the set counted in the total.
namespace Counted = salarysums::Allowance;

// What the row writer does with the staff row after the insert.
enum class SummaryUpdate {
    Standard, // 职务类别, 职务, 档次, 级别, 工资, 津贴, 合计 from the new row
    Sync,     // SyncSalarySummary: the newest row copied as stored
    None
};

// The person's two rows a handler starts from. A missing row leaves its fields empty.
struct PreviousSalaryRow {
    bool exists = false;
    QString unitName;  // 所属单位
    QString category;  // 职务类别
    QString post;      // 职务
    QString nonLeader; // 非领导
    QString specialPost;
    QString level; // 级别
    QString step;  // 档次
    QString postWage, gradeWage;
    QString total; // 合计
    QString teacherNurse, housing, allowance, special1, special2, special3, remote;
};
struct CareerEvent {
    bool exists = false;
    QString month;      // 变化年月
    QString reason;     // 变化原因
    QString category;   // 职务类别
    QString post;       // 职务
    QVariant postGrade; // 岗位等级, NULL kept apart from the empty text
    QString nonLeader;  // 非领导
    QString specialPost;
    // 岗位等级 when it is neither NULL nor empty.
    std::optional<QString> givenPostGrade() const;
};

// The newest salary-change row: last by the trimmed 执行年月, then by the numeric value of 合计.
PreviousSalaryRow ReadPreviousSalaryRow(const PersonHistory& person);
// The newest career row: last by the trimmed 变化年月, then as entered.
CareerEvent ReadNewestCareerEvent(const PersonHistory& person);

// Whether a change of this reason leaves the post as it was: the grade handlers that move the
// grade alone (奖励, 高定固1, 高定固2, 浮转固, 拘役、缓刑, 留用察看, 劳动教养).
bool ReasonKeepsPost(const QString& reason);
// Such an event entered without 职务 means the post held so far: the previous row's post is
// taken, so the row keeps its post wage.
bool KeepsPreviousPost(const CareerEvent& event, const PreviousSalaryRow& prev, const QString& reason);
// The post a row of the reason is written and priced with: the event's, or the one kept above.
QString PostOfEvent(const CareerEvent& event, const PreviousSalaryRow& prev, const QString& reason);

// The values in which a handler's row differs from the common one. Every unset optional takes
// the default named beside it.
struct SalaryRowParams {
    QString key;    // 序号
    QString reason; // 变化原因, also the duplicate guard's reason
    // The settled grade: new 级别 (公务员) and new 档次 (step or 薪级).
    QString newLevel;
    QString newStep;

    std::optional<QString> category;       // previous row's 职务类别
    std::optional<QString> unitName;       // previous row's 所属单位
    std::optional<QString> rowMonth;       // AddMonths(event month, 1)
    std::optional<QString> allowanceMonth; // the row month
    std::optional<QString> post;           // event's 职务
    // Post handed to GetPostWage: the post, for the 事业 categories the event's 岗位等级 when given.
    std::optional<QString> wagePost;
    std::optional<QString> nonLeader;   // event's 非领导
    std::optional<QString> specialPost; // event's 特殊岗位
    // 级别 written: 公务员 the new 级别; workers the post; 事业 the event's 岗位等级 or the post level.
    std::optional<QString> levelWritten;
    // Grade priced: 公务员 级别.档次, else the new step.
    std::optional<QString> gradeKey;
    // 学历 handed to GetPostWage: GetLatestEducation for 公务员, empty otherwise.
    std::optional<QString> wageEducation;
    // Wages as the handler already has them, instead of looking them up.
    std::optional<QString> postWage;
    std::optional<QString> gradeWage;

    TeacherNurseMode teacherNurseMode = TeacherNurseMode::Default;
    QString teacherNurseNotEarned; // the recomputed 教护 of a person who does not earn it
    AllowanceSource allowanceSource = AllowanceSource::LookedUp; // 津贴补贴
    AllowanceSource special3Source = AllowanceSource::LookedUp;  // 特殊津贴3
    AllowanceSource remoteSource = AllowanceSource::LookedUp;    // 边远津贴
    // Category of the 津贴补贴 look-up (the row's category by default), and of the amount that
    // enters the total when that differs from the one written.
    std::optional<QString> allowanceCategory;
    std::optional<QString> countedAllowanceCategory;
    // Which allowance columns enter the allowance total.
    unsigned countedColumns = Counted::All;

    AmountForm totalForm = AmountForm::Fixed2;   // the allowance total
    AmountForm sumForm = AmountForm::Plain;      // 合计
    AmountForm special3Form = AmountForm::Plain; // 特殊津贴3 when looked up
    std::optional<Amount> increaseBase;          // previous row's 合计 (0 without one)

    // With this set a row is written also for a person without any salary-change row: the
    // carried columns are then empty (the 所属单位 must be given).
    bool writeWithoutPreviousRow = false;
    bool duplicateGuard = true;

    SummaryUpdate summary = SummaryUpdate::Standard;
    std::optional<QString> summaryPost;             // the post
    AmountForm summaryWageForm = AmountForm::Plain; // 工资
    std::optional<AmountForm> summaryAllowanceForm; // 津贴: the total form
    AmountForm summarySumForm = AmountForm::Fixed2; // 合计
};

// What a call wrote; written is false when it stopped before the insert.
struct SalaryRowResult {
    bool written = false;
    records::SalaryRow row;
    Amount postWage, gradeWage, allowanceTotal, sum;
    QString summaryAllowance; // 津贴 of the standard summary update
};

// The 级别 column and the grade key of the common row for a settled grade.
struct GradeColumns {
    QString level;    // 级别 written
    QString step;     // 档次 written
    QString gradeKey; // grade priced
};

// Everything a row is priced from, read from the history and the standards. complete is false when the writer
// stops before pricing: no previous row (unless asked), no row month, or a row of the reason
// at the month already.
struct SalaryRowFacts {
    bool complete = false;
    QString unitCode; // 单位编号 of the new row
    PreviousSalaryRow prev;
    QString category, rowMonth, post, nonLeader, specialPost;
    GradeColumns grade;
    QString postWage, gradeWage; // as looked up or handed over
    bool earnsTeacherNurse = false;
    // The looked-up allowances (empty where the row carries them).
    QString allowance, countedAllowance, special3, remote;
};

// Reads the facts for the parameters.
SalaryRowFacts ReadSalaryRowFacts(EngineContext& ctx, const PersonHistory& person,
                                  const SalaryRowParams& params);
// Prices the row from the facts alone; written is false when the facts are not complete.
SalaryRowResult PriceSalaryChangeRow(const SalaryRowParams& params, const SalaryRowFacts& facts);

// Prices one salary-change row, writes it into the person's history and updates the staff
// summary there. Writes nothing for a person without a salary-change row (unless asked) or with a
// row of the reason at the row month.
SalaryRowResult WriteSalaryChangeRow(EngineContext& ctx, PersonHistory& person,
                                     const SalaryRowParams& params);

GradeColumns SettleGradeColumns(const QString& category, const QString& post, const CareerEvent& event,
                                const QString& newLevel, const QString& newStep);

// Moves a settled grade that its wage table does not hold onto the last step that exists
// (KeepGradeInTable), the previous row's grade standing in where the scale itself is missing.
void KeepGradeColumnsInTable(Standards& standards, const QString& category, const QString& post,
                             const PreviousSalaryRow& prev, GradeColumns& grade);

// CeilInt(10% of the wages): the 教护 amount as a whole number text, the tenth rounded up
// exactly. Every row that recomputes 教护 takes it from here.
QString TeacherNurseAmount(const Amount& wages);
// The same of post wage + grade wage.
QString TeacherNurseAmount(const Amount& postWage, const Amount& gradeWage);

} // namespace kav
