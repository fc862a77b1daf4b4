#pragma once
// Education (xlb): one row a degree, named within a person by its graduation month.

#include "RecordTable.h"

#include <optional>
#include <vector>

namespace kav::records {

struct EducationRow {
    DbText key;       // 序号
    DbText graduated; // 毕业年月
    DbText level;     // 学历
    DbText years;     // 学制
    DbText counts;    // 套改学年 (是/否)
    DbText unitName;  // 所属单位
    DbText unitCode;  // 单位编号
};

class EducationRecords {
  public:
    explicit EducationRecords(Db& db) : m_db(db) {}

    static std::span<const Column<EducationRow>> Columns();
    static QString ColumnList();
    // The order of a person's rows (the statements' ORDER BY and rows held in memory): by the
    // trimmed 毕业年月 (NULL as the empty text), then as entered.
    static const RowOrder<EducationRow>& Order();

    // Oldest first: by the trimmed 毕业年月, then as entered.
    std::vector<EducationRow> inOrder(const QString& key);
    // The newest degree; the newest graduated on or before the month (compared trimmed).
    std::optional<EducationRow> newest(const QString& key);
    std::optional<EducationRow> newestOnOrBefore(const QString& key, const QString& month);
    int count(const QString& key);

    // The duplicate guard: whether the person has a degree of the month (trimmed; an empty
    // month is never taken).
    bool hasMonth(const QString& key, const QString& month);

    // Stores a new degree under the person's unit; the texts trimmed, 套改学年 as given (是/否).
    Written add(const QString& key, const QString& graduated, const QString& level, const QString& years,
                const QString& counts, const QString& unitCode, const QString& unitName);
    // Rewrites the degree stored under the month, its month included.
    Written update(const QString& key, const QString& storedMonth, const QString& graduated,
                   const QString& level, const QString& years, const QString& counts);
    void remove(const QString& key, const QString& storedMonth);

    void insert(const EducationRow& row);

    // Deletes every row of the person.
    void deleteAll(const QString& key);
    // The columns a merge of a reported file takes over (序号 and 单位编号 it writes itself).
    static const QStringList& MergedColumns();
    // Copies the person's rows of a reported file under the key and unit given, as stored,
    // oldest first by the month as stored.
    void copyFrom(Db& source, const QString& sourceKey, const QString& key, const QString& unitCode);

  private:
    Db& m_db;
};

} // namespace kav::records
