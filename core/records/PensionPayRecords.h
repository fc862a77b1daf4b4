#pragma once
// Retirement pay sheets (txtz): one row a sheet, under a year and a number of that year.

#include "RecordTable.h"

#include <optional>
#include <utility>

namespace kav::records {

struct PensionPayRow {
    DbText year;          // 年份
    DbText number;        // 编号
    DbText name;          // 姓名
    DbText sex;           // 性别
    DbText born;          // 出生年月
    DbText workStart;     // 工作时间
    DbText post;          // 职务
    DbText category;      // 职务类别
    DbText grade;         // 级别
    DbText step;          // 档次
    DbText payStart;      // 起薪时间
    DbText content;       // 内容: the packed cells of the sheet
    DbText higherPart;    // 高出部分
    DbText key;           // 序号
    DbText unitName;      // 所属单位
    DbText approvingUnit; // 批准单位
};

class PensionPayRecords {
  public:
    explicit PensionPayRecords(Db& db) : m_db(db) {}

    // Every column the program writes; 工作年限 is left as the file has it.
    static std::span<const Column<PensionPayRow>> Columns();

    // The largest numeric 编号 of the year's sheets (a number that is no number counts 0);
    // nothing when the year has no sheet.
    std::optional<qint64> largestNumber(const QString& year);
    bool exists(const QString& year, const QString& number);

    // The first sheet of a retiree, with its row identity: by the trimmed 年份, then by the
    // numeric 编号, then as entered. Older files may hold several sheets of one person; the
    // sheet window and the approval form both take this one.
    std::optional<std::pair<qint64, PensionPayRow>> firstOf(const QString& key);
    // Inserts a sheet and gives its row identity.
    qint64 insert(const PensionPayRow& row);
    // Writes what the sheet window edits of a saved sheet: the person's texts, 高出部分, the
    // units and 内容. 年份, 编号, 序号, 职务类别, 级别 and 档次 keep their values.
    void updateEdited(qint64 rowId, const PensionPayRow& row);

  private:
    Db& m_db;
};

} // namespace kav::records
