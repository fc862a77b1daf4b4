#pragma once
// Retirement pay sheets (txtz): one row a sheet, under a year and a number of that year.

#include "RecordTable.h"

#include <optional>

namespace kav::records {

class PaySheetRecords {
  public:
    explicit PaySheetRecords(Db& db) : m_db(db) {}

    // The largest numeric 编号 of the year's sheets (a number that is no number counts 0);
    // nothing when the year has no sheet.
    std::optional<qint64> largestNumber(const QString& year);
    bool exists(const QString& year, const QString& number);

  private:
    Db& m_db;
};

} // namespace kav::records
