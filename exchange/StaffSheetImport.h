#pragma once
// Staff with their 2006 reform salary from a clerk's .xls sheet, in one of two fixed layouts:
// the organ sheet (机关单位数据) and the institution sheet (事业单位数据). Rows 1 and 2 are the
// header; data run from row 3 to the first row whose name cell is blank.
//
// Every data row is checked before anything is written (months, amounts, the count of weak
// years, formulas whose results the file lacks); then the persons the unit does not hold yet are written in
// one transaction: staff row, education, career rows, the reform salary row when the person started by July
// 2006, and the weak appraisals. The rows carry the sheet's own amounts; the engine is not called. Messages
// go through the notifier, always after the transaction has ended.

#include "Db.h"
#include "Notifier.h"
#include "ProgressSink.h"

#include <QString>
#include <QStringList>

namespace kav::exchange {

enum class StaffSheetLayout { Organ, Institution };

struct StaffImportOutcome {
    enum class Status {
        Imported,
        Cancelled,
        NoUnit,
        FileMissing,
        NotXls,
        Unreadable,
        RowRefused,
        FormulaWithoutResult, // cells whose formulas have no stored result: nothing written
        Failed
    };
    Status status = Status::Cancelled;
    int imported = 0;
    // The names of the persons the unit already held, in sheet order: not imported.
    QStringList existing;
    // The sheet row (from 1) whose blank name ended the data, and whether anything stands below.
    int endRow = 0;
    bool rowsFollow = false;
    // The last message shown, empty when none was.
    QString message;
};

class StaffSheetImport {
  public:
    StaffSheetImport(Db& db, Notifier& notifier) : m_db(db), m_notifier(notifier) {}
    // The bar's range is the sheet row that ends the data; its value the row being written.
    void setProgress(ProgressSink* progress) { m_progress = progress; }

    // Whether an import may start: the unit box is not blank and the unit exists. Says
    // "没有选择单位,请选择单位或者新建单位!" when not.
    bool unitReady(const QString& unitBoxText, const QString& unitCode);

    // unitBoxText: what the unit box shows (a blank box refuses the import); unitCode: the unit
    // the staff go into, which must exist. An empty path is a cancelled dialog: nothing happens.
    StaffImportOutcome run(const QString& path, StaffSheetLayout layout, const QString& unitBoxText,
                           const QString& unitCode);

    // The message that ends an import; exposed for tests.
    static QString EndText(StaffSheetLayout layout, int imported, int existing, int endRow, bool rowsFollow);

  private:
    StaffImportOutcome show(StaffImportOutcome out, const QString& title, const QString& text, MsgIcon icon);

    Db& m_db;
    Notifier& m_notifier;
    ProgressSink* m_progress = nullptr;
};

} // namespace kav::exchange
