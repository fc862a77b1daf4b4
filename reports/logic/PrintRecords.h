#pragma once
// The statements of the printed staff forms: which salary-change records a form prints, the
// counts of the print dialog, the report-to categories of the staff and the few look-ups a page
// needs. The forms only read; the categories are the one thing written here.

#include "Db.h"
#include "SalaryRows.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace kav {

// One salary-change record of a person of the unit, as a list of records shows it. rowId keeps
// two rows of one person, reason and month apart.
struct PrintItem {
    qint64 rowId = 0;
    QString key, name, reason, month; // trimmed; NULL as empty
};

// A salary-change record with the staff columns a page prints.
struct PrintRecord {
    qint64 rowId = 0;
    records::SalaryRow row;
    records::DbText name, sex, born, formerPay; // dab.姓名, 性别, 出生年月, 原工资
};

// A person as the category window lists them.
struct CategoryPerson {
    QString key, name, post;  // trimmed
    records::DbText category; // dab.套改年限
};

class PrintRecords {
  public:
    explicit PrintRecords(Db& db) : m_db(db) {}

    // The records of the unit's staff (by 单位编号) of the reason with 执行年月 in [from, to]
    // (trimmed, text order), by the staff order 排序, then by month, then as entered.
    std::vector<PrintItem> unitRecords(const QString& unitCode, const QString& reason, const QString& from,
                                       const QString& to);
    std::optional<PrintRecord> record(qint64 rowId);
    // The records of the unit's staff of the category (dab.套改年限) with the reason and 执行年月
    // in [from, to], whole, in the order of unitRecords: one statement for a printed sheet.
    std::vector<PrintRecord> sheetRecords(const QString& unitCode, const QString& reason, const QString& from,
                                          const QString& to, const QString& category);

    // Records per reason (trimmed) of the unit's records (by the records' unit name) whose
    // person is of the category, with 执行年月 in [from, to].
    QHash<QString, int> reasonCounts(const QString& unitName, const QString& category, const QString& from,
                                     const QString& to);

    // Staff of the unit without a category (NULL, not the empty text) are reported to the
    // personnel bureau ('2').
    void fillMissingCategories(const QString& unitCode);
    // The unit's staff in stored order.
    std::vector<CategoryPerson> categoryList(const QString& unitCode);
    // Sets the category of every person named, as one transaction.
    void saveCategory(const QStringList& keys, const QString& category);

    // 单位性质 of the unit of that name; empty without one.
    QString unitPaySystem(const QString& unitName);
    // 执行文号 of the allowance document of the month (compared trimmed); empty without one.
    QString allowanceDocument(const QString& month);
    // 学历 of the person's newest degree (by 毕业年月), or nothing without a degree.
    std::optional<QString> latestEducation(const QString& key);
    // The 变化年月 of the person's first career event (by month, events without one skipped) when
    // that event is 新参加工作; nothing otherwise. Reads only.
    std::optional<QString> startWorkMonth(const QString& key);
    // The person's 不定等次 appraisals of the year (as stored) that fall before the other year.
    int undeterminedAppraisals(const QString& key, const QString& year, const QString& before);

  private:
    Db& m_db;
};

} // namespace kav
