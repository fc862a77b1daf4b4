/*
 * Finds the salary row printed as the before side of a change. The person's rows are read in
 * salary-row order and cut after the record's month. The record is located, and the row before it
 * is returned, stepping back once more when that row's total equals the record's.
 */
#include "BeforeRecord.h"

#include "Values.h"

namespace kav {

std::optional<records::SalaryRow> BeforeRecord(Db& db, const QString& key, const QString& reason,
                                               const QString& month, const records::DbText& total,
                                               qint64 rowId) {
    const QString m = month.trimmed();
    const QString r = reason.trimmed();
    std::vector<std::pair<qint64, records::SalaryRow>> rows =
        records::SalaryRows(db).inOrderWithIds(key.trimmed());
    // Rows run by trimmed month, so the ones after the record's month form the tail.
    while (!rows.empty() && rows.back().second.month.trimmed() > m)
        rows.pop_back();

    qsizetype current = -1;
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        const auto& [id, row] = rows[size_t(i)];
        // With a row id, only that row matches; otherwise the first row whose reason and month are
        // non-NULL and equal the trimmed arguments.
        const bool match = rowId != 0 ? id == rowId
                                      : !row.reason.isNull() && !row.month.isNull() &&
                                            row.reason.trimmed() == r && row.month.trimmed() == m;
        if (match) {
            current = i;
            break;
        }
    }
    // current is 0 when the record is the person's first row and -1 when it was not found; neither
    // case has a before row.
    if (current <= 0) return std::nullopt;

    qsizetype candidate = current - 1;
    const records::DbText& candidateTotal = rows[size_t(candidate)].second.total;
    if (!candidateTotal.isNull() && !total.isNull() && Val(candidateTotal.text()) == Val(total.text())) {
        // Equal totals on the first row leave nothing further back, so the answer is none rather
        // than the equal-pay row.
        if (candidate == 0) return std::nullopt;
        --candidate;
    }
    return rows[size_t(candidate)].second;
}

} // namespace kav
