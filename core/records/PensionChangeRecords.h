#pragma once
// Pension changes of retirees (txbd), read only: nothing in the program writes them. Older
// files name three columns differently (原津补贴, 现津补贴, 合计 for 原津贴, 现津贴, 现工资); a row
// reads whichever of each pair the file has.

#include "RecordTable.h"

#include <vector>

namespace kav::records {

struct PensionChangeRow {
    QString month;           // 变化年月
    QString pensionBefore;   // 原退休费
    QString pensionRaise;    // 增加退休费
    QString pensionNow;      // 现退休费
    QString allowanceBefore; // 原津贴 / 原津补贴
    QString allowanceRaise;  // 增加津贴
    QString allowanceNow;    // 现津贴 / 现津补贴
    QString payNow;          // 现工资 / 合计
};

class PensionChangeRecords {
  public:
    explicit PensionChangeRecords(Db& db) : m_db(db) {}

    // The changes of one retiree by 变化年月, each text trimmed.
    std::vector<PensionChangeRow> listFor(const QString& key);

  private:
    Db& m_db;
};

} // namespace kav::records
