#pragma once
// Test fixtures: a temporary encrypted database made from the shipped schema and standards,
// and a builder that adds a unit and a person with records in a few lines.

#include "Clock.h"
#include "Db.h"
#include "Notifier.h"
#include "SharedTempDir.h"

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kav::test {

inline const QString kTestKey = QStringLiteral("test-key-测试");

// A fresh database in a temporary folder, with the full schema and, unless asked otherwise,
// the salary-standard rows.
class TempDb {
  public:
    explicit TempDb(bool withStandards = true);
    // In a folder of its own inside `within`, for a test that acts as another login.
    explicit TempDb(const SharedTempDir& within, bool withStandards = true);
    Db& db() { return m_db; }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    Db* operator->() { return &m_db; }

  private:
    void make(bool withStandards);

    QTemporaryDir m_dir;
    QString m_path;
    Db m_db;
};

// Row values by column name; missing columns stay NULL.
using Fields = QList<QPair<QString, QVariant>>;

// Inserts a row of any table from (column, value) pairs.
void InsertRow(Db& db, const QString& table, const Fields& fields);

// Overwrites `bytes` bytes in the middle of a closed file, as a failing stick or a broken
// transfer leaves it: the file still opens, but the pages hit no longer read.
void DamageInside(const QString& path, int bytes);

// The person's salary-change rows as stored, oldest first and the current row last, read by
// column name in the timeline tests.
RecordSet SalaryRowsInOrder(Db& db, const QString& personKey);
// The same rows one text each: the named columns joined by '|', for comparing whole timelines.
std::vector<std::string> SalaryRowTexts(Db& db, const QString& personKey, const QStringList& columns);

class PersonBuilder {
  public:
    PersonBuilder(Db& db, const QString& key);
    PersonBuilder& unit(const QString& code, const QString& name);
    PersonBuilder& name(const QString& name);
    PersonBuilder& born(const QString& month);
    PersonBuilder& started(const QString& month);
    PersonBuilder& category(const QString& category, const QString& post);
    PersonBuilder& staff(const Fields& extra); // further dab columns
    PersonBuilder& education(const QString& month, const QString& level, const QString& years = "4",
                             const QString& counts = "否");
    PersonBuilder& appraisal(const QString& year, const QString& result);
    PersonBuilder& career(const QString& month, const QString& reason, const QString& category,
                          const QString& post, const Fields& extra = {});
    PersonBuilder& salary(const QString& month, const QString& reason, const Fields& fields);
    // Writes the staff row (and every record added before).
    QString save();

  private:
    Db& m_db;
    QString m_key;
    QString m_unitCode = "1";
    QString m_unitName = "测试单位";
    Fields m_staff;
    bool m_saved = false;
};

// Adds a unit row.
void AddUnit(Db& db, const QString& code, const QString& name, const QString& level = "一",
             const QString& parent = "", const QString& kind = "机关工资");

// Makes every row inserted into `table` cost a statement long enough for SQLite's progress calls
// to keep the windows drawn several times while it runs (a trigger that counts a long series).
void MakeInsertsSlow(Db& db, const QString& table);

} // namespace kav::test
