#pragma once
// The staff of a unit who reach a set age by a set month, and their conversion to retirees.

#include "Clock.h"
#include "Db.h"
#include "SheetWriter.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace kav::retirees {

class RetirementReminder {
  public:
    // Columns 1 onward of a listed person.
    enum Col {
        Count = 1,
        Key = 2,
        Name = 3,
        Sex = 4,
        Born = 5,
        WorkStart = 6,
        Category = 7,
        Post = 8,
        Pay = 9,
        Allowance = 10,
        Total = 11
    };

    explicit RetirementReminder(Db& db) : m_db(db) {}

    // The last month in which a person must have been born to have reached the age at the set
    // month: the set month's year less the age, same month. Nothing when the month is no month
    // or the age is not a whole number from 1 to 100 (a threshold of another width would not
    // compare as a month text).
    static std::optional<QString> Threshold(const QString& setMonth, const QString& age);
    // The clerk's text when Threshold gives nothing.
    static QString MissingInputText();
    static const QStringList& Headers();

    // The unit's staff by their order; those due by key, of one category when it is not empty.
    // Columns 1 onward as Col names them. Throws DbError.
    std::vector<QStringList> listUnit(const QString& unitCode);
    std::vector<QStringList> listDue(const QString& unitCode, const QString& threshold,
                                     const QString& category);

    // Converts the person to a retiree in one transaction. Nothing changes, and the result is the
    // clerk's message, when the key is already a retiree's or has no staff row; empty when done.
    // Throws DbError when a statement fails (nothing changed then either).
    QString convert(const Clock& clock, const QString& key);

    static SheetTable ExportTable(const std::vector<QStringList>& rows);

  private:
    Db& m_db;
};

} // namespace kav::retirees
