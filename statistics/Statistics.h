#pragma once
// The five statistics of the serving staff and the two deletions of the statistics window,
// without widgets: each statistic is a table (header and rows of texts) a grid shows and a
// spreadsheet export writes.
//
// The persons in scope are read with what a statistic counts in one set-based statement (two
// for the service years) whose rows are handled as they come, so a province takes seconds and
// its lines are never held twice. The per-person way (the record layer a person and the shared
// helpers) is kept as the reference the set-based one is tested against.

#include "Clock.h"
#include "Db.h"
#include "SheetWriter.h"
#include "records/StaffStatistics.h"

#include <functional>

#include <QString>
#include <QStringList>

namespace kav::statistics {

// The persons a statistic covers: everybody, or the staff of the listed units.
using StatScope = records::StatisticScope;

enum class StatKind {
    CurrentSalary = 0,
    SalaryChanges = 1,
    PostSummary = 2,
    GradeSteps = 3,
    ServiceYears = 4
};

struct StatColumn {
    QString caption;
    // A weight shares the grid's width out (statistics 0 and 1), a plain width is in pixels;
    // 0 with neither leaves the grid's default.
    double width = 0;
    bool weighted = false;
    SheetColumnKind kind = SheetColumnKind::Text;
    bool checkBox = false; // shows ticked for "1"
};

// One statistic: columns start at the grid's first visible column; a row may be shorter than
// the columns (the cells after its last text stay empty).
struct StatTable {
    StatKind kind = StatKind::CurrentSalary;
    QList<StatColumn> columns;
    int headerRows = 1;    // two for statistics 0 and 1: each caption spans both
    bool editable = false; // statistic 0 may be typed into (nothing is saved)
    QList<QStringList> rows;
    // Persons counted without a known start of work or start in the post (service-year counts):
    // "姓名（序号）", so the clerk can complete their records.
    QStringList incomplete;
};

// Where the lines of a statistic go as they are made: a window keeps them as it shows them,
// without a second copy of a province's lines.
class StatLines {
  public:
    virtual ~StatLines() = default;
    virtual void add(const QStringList& line) = 0;
};

// The table of a statistic with its header only.
StatTable StatHeader(StatKind kind);

// The table as a spreadsheet: the header (two merged rows for statistics 0 and 1), the column
// kinds, and the given rows (a grid hands over what it shows).
SheetTable ToSheetTable(const StatTable& header, const QList<QStringList>& rows);
// The same with the rows asked one at a time while the sheet is written.
SheetTable ToSheetTable(const StatTable& header, int rowCount, std::function<QStringList(int)> rowAt);

class Statistics {
  public:
    enum class Method { SetBased, PerPerson };

    Statistics(Db& db, const Clock& clock, Method method = Method::SetBased)
        : m_db(db), m_clock(clock), m_method(method) {}

    StatTable run(StatKind kind, const StatScope& scope, const QString& year = {},
                  const QString& reason = {});
    // The same with the lines handed to `lines` instead of the table's rows: the table returned
    // holds the header and the incomplete persons only.
    StatTable run(StatKind kind, const StatScope& scope, const QString& year, const QString& reason,
                  StatLines& lines);

    StatTable currentSalaries(const StatScope& scope);
    // The last change of the year (the first four characters of 执行年月), of the reason when
    // one is given.
    StatTable salaryChanges(const StatScope& scope, const QString& year, const QString& reason);
    StatTable postSummary(const StatScope& scope);
    StatTable gradeSteps(const StatScope& scope);
    StatTable serviceYears(const StatScope& scope);

  private:
    void currentSalaries(const StatScope& scope, StatLines& lines);
    void salaryChanges(const StatScope& scope, const QString& year, const QString& reason, StatLines& lines);
    void postSummary(const StatScope& scope, StatLines& lines);
    void gradeSteps(const StatScope& scope, StatLines& lines);
    void serviceYears(const StatScope& scope, StatLines& lines, QStringList& incomplete);

    Db& m_db;
    const Clock& m_clock;
    Method m_method;
};

// Deletes the staff of the unit (its own, not those of units below) with their records and
// any retiree row under their keys; one transaction, all or nothing.
void DeleteUnitStaff(Db& db, const QString& unitCode);
// Empties dab, jlb, xlb, khb, gzbd, txb, dwmc, txbd and txtz; one transaction, all or nothing.
void DeleteAllData(Db& db);

} // namespace kav::statistics
