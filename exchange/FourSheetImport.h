#pragma once
// Persons with their education, appraisals and career events from one workbook of four sheets
// (基本情况表, 学历表, 考核表, 简历表) into one unit, each person's salary history then computed
// by the engine.
//
// Row 1 of each sheet is its header and row 2 is skipped; data start at row 3 and are taken by
// column. Ids tie a person's rows together, a number and its text alike (7 and "7"). Each sheet
// is read once and indexed by id; every month is read as a month or refused with the sheet, row
// and column. The whole import is one transaction, the engine's own nested in it: a failure
// leaves nothing behind. Every person row becomes a new person under a new key, whoever the
// unit already holds: two persons may share a name and a birth month, and the workbook's own
// ids are the only identity it gives.

#include "Clock.h"
#include "Db.h"
#include "Notifier.h"
#include "ProgressSink.h"

#include <QString>
#include <QStringList>

namespace kav::exchange {

struct FourSheetOutcome {
    enum class Status { Imported, Cancelled, NoUnit, Unreadable, Refused, Failed };
    Status status = Status::Cancelled;
    int imported = 0;
    QString message; // the last message shown
};

class FourSheetImport {
  public:
    FourSheetImport(Db& db, const Clock& clock, Notifier& notifier)
        : m_db(db), m_clock(clock), m_notifier(notifier) {}
    // The bar's range is the number of person rows; its value counts them.
    void setProgress(ProgressSink* progress) { m_progress = progress; }

    // The unit the persons go into, by code and as its name is shown; an empty code refuses the
    // import, a code no unit has any more too. An empty path is a cancelled dialog.
    FourSheetOutcome run(const QString& path, const QString& unitCode);

    // The special post a career code stands for: 0100000 and 0200000 教护, 0300000 特教, anything
    // else none. A code the sheet holds as a number lost its leading zero and is padded back.
    static QString SpecialPostOfCode(const QString& code);

  private:
    FourSheetOutcome show(FourSheetOutcome out, const QString& title, const QString& text, MsgIcon icon);

    Db& m_db;
    const Clock& m_clock;
    Notifier& m_notifier;
    ProgressSink* m_progress = nullptr;
};

} // namespace kav::exchange
