#pragma once
// Yearly appraisals (khb): one row a year of a person, named within the person by its year.

#include "RecordTable.h"

#include <utility>
#include <vector>

namespace kav::records {

struct AppraisalRow {
    DbText key;      // 序号
    DbText year;     // 考核年度
    DbText result;   // 考核结果
    DbText unitName; // 所属单位
    DbText unitCode; // 单位编号
};

class AppraisalRecords {
  public:
    explicit AppraisalRecords(Db& db) : m_db(db) {}

    static std::span<const Column<AppraisalRow>> Columns();
    static QString ColumnList();
    // The order of a person's rows (the statements' ORDER BY and rows held in memory): by the
    // trimmed 考核年度 (NULL as the empty text), then as entered.
    static const RowOrder<AppraisalRow>& Order();

    // Oldest first: by the trimmed 考核年度, then as entered.
    std::vector<AppraisalRow> inOrder(const QString& key);
    // The person's rows as entered, each with its identity (rowid).
    std::vector<std::pair<qint64, AppraisalRow>> asEnteredWithIds(const QString& key);
    // The results stored for the year (compared trimmed), as entered.
    QStringList resultsOfYear(const QString& key, const QString& year);
    // The number of weak results (trimmed) of the years before the year.
    int countWeakBefore(const QString& key, const QString& year);
    // The person's 不定等次 appraisals of the year (as stored) when that year falls before the
    // other year.
    int undeterminedOfYearBefore(const QString& key, const QString& year, const QString& before);

    // The duplicate guard: whether the person has an appraisal of the year (trimmed; an empty
    // year is never taken).
    bool hasYear(const QString& key, const QString& year);

    // Stores a new appraisal under the person's unit, the texts trimmed.
    Written add(const QString& key, const QString& year, const QString& result, const QString& unitCode,
                const QString& unitName);
    // Rewrites the result of the appraisal stored under the year; the year is its name and stays.
    Written updateResult(const QString& key, const QString& storedYear, const QString& result);
    // Rewrites the appraisal stored under the year, its year included (as given: the editor
    // has already completed it).
    Written update(const QString& key, const QString& storedYear, const QString& year, const QString& result);
    void remove(const QString& key, const QString& storedYear);
    // Deletes the 不定等次 of the year: an unfinished first year does not count against a person.
    void removeUndeterminedOfYear(const QString& key, const QString& year);

    void insert(const AppraisalRow& row);

    // The engine's write-back of a person's history, rows named by their identity (rowid).
    void deleteAll(const QString& key);
    void deleteById(const QString& key, qint64 id);
    // The columns a merge of a reported file takes over (序号 and 单位编号 it writes itself).
    static const QStringList& MergedColumns();
    // Copies the person's rows of a reported file under the key and unit given, as stored,
    // oldest first by the month as stored.
    void copyFrom(Db& source, const QString& sourceKey, const QString& key, const QString& unitCode);

  private:
    Db& m_db;
};

} // namespace kav::records
