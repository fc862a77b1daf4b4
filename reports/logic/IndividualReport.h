#pragma once
// The individual report (个人呈报表): one page per salary-change record, the organ layout
// (jgdb.cel) or the institution layout (sydb.cel). What goes in which cell is decided here.

#include "Form.h"
#include "ProgressSink.h"
#include "SalaryRows.h"

#include <QDate>

#include <functional>

namespace kav {

enum class PageKind { Organ, Institution };

// A record of the list of individual reports, and a record with the staff columns its page
// prints.
using PrintItem = records::SalaryRowItem;
using PrintRecord = records::StaffSalaryRow;

struct CellRef {
    int row = 0, col = 0; // (0,0): the layout has no such cell
    bool isSet() const { return row > 0; }
};

// Where each value of the page stands. After values are in column 6, before values in column 3.
struct IndividualReportLayout {
    QString file;
    CellRef unit, name, sex, born, education, startWork, post, reason, month, serviceYears;
    CellRef postGradeAfter, postGradeBefore; // institutions only
    int postWageRow = 0, levelRow = 0, stepRow = 0, gradeWageRow = 0, teacherNurseRow = 0;
    int allowanceRow = 0, remoteRow = 0, totalRow = 0;
    CellRef approval, date1, date2, paragraph;
    static constexpr int After = 6, Before = 3;

    // Every cell the page writes.
    QList<QPair<int, int>> cells() const;
};

const IndividualReportLayout& IndividualReportLayoutOf(PageKind kind);

// The alignment codes the page sets after filling, by cell: the approval line, the first date,
// the paragraph and the second date.
QList<QPair<CellRef, int>> IndividualReportAlignments(PageKind kind);

// "2024 年3 月": the date line of the page.
QString ReportDateText(const QDate& today);

class IndividualReport {
  public:
    // celFolder holds the templates.
    IndividualReport(Db& db, const QString& celFolder, PageKind kind);

    PageKind kind() const { return m_kind; }
    QString templatePath() const;
    std::vector<PrintItem> records(const QString& unitCode, const QString& reason, const QString& from,
                                   const QString& to);

    // Fills the page of the record into the sheet, replacing what it held. False, with the
    // sheet untouched, when the record is no longer there. The list window's pages carry the
    // credited service years; the direct print's do too. Throws FormError for a template that
    // cannot be used.
    bool fillPage(Form& sheet, qint64 rowId, const QString& unitName, const QDate& today);

    // The credited service years at the year ('YYYY') as the engine counts them, read only:
    // an undetermined appraisal of the year work began does not count against the person.
    QString creditedServiceYears(const QString& key, const QString& year);

  private:
    const Form& blank();

    Db& m_db;
    QString m_folder;
    PageKind m_kind;
    std::optional<Form> m_blank;
};

// The direct print: every record of each reason in turn, a page each, handed to `send`, which
// returns false with a reason when the printer refused the page; the run stops there. The
// progress, when given, counts the records of all the reasons.
struct PrintRun {
    int pages = 0;
    bool failed = false;
    QString error;
};
PrintRun PrintIndividualReports(IndividualReport& report, const QString& unitCode, const QString& unitName,
                                const QStringList& reasons, const QString& from, const QString& to,
                                const QDate& today, const std::function<bool(const Form&, QString*)>& send,
                                ProgressSink* progress = nullptr);

} // namespace kav
