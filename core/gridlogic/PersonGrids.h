#pragma once
// The sources of the grids that show one person's records: education (xlb), appraisals (khb),
// career events (jlb) and the salary history (gzbd). Each names its columns; the grid widgets
// lay them out in this order.

#include "AppState.h"
#include "GridSource.h"
#include "StaffRecords.h"

namespace kav::gridlogic {

class PersonGridSource : public GridSource {
  public:
    PersonGridSource(Db& db, const AppState& state) : m_db(db), m_state(state) {}

    void setPersonKey(const QString& key) { m_personKey = key.trimmed(); }
    QString personKey() const { return m_personKey; }
    // A record needs a stored person: a staff row added in the staff grid but not yet saved has
    // no records to hold. Throws DbError.
    bool personStored();

    // No person: no rows, and nothing is read.
    std::vector<LoadedRow> load() final;

  protected:
    virtual std::vector<LoadedRow> loadPerson() = 0;
    Db& db() const { return m_db; }
    // The person's own unit, so that a record added while another unit is selected (after a name
    // search) still belongs to it. (Without a staff row no record is stored at all.)
    records::PersonUnit personUnit();
    // The check of a new row's key: a key the person already has is refused with
    // "无效的数据请检查！" and the cell is emptied.
    static Verdict keyIsFree(const RowTexts& row, int column, bool taken);

  private:
    Db& m_db;
    const AppState& m_state;
    QString m_personKey;
};

class EducationSource : public PersonGridSource {
  public:
    enum Col { Month = 1, Level = 2, Years = 3, Counts = 4 };
    using PersonGridSource::PersonGridSource;
    Verdict check(const RowTexts& row) override;
    Verdict store(const RowTexts& row) override;
    void remove(const RowTexts& row) override;

  protected:
    std::vector<LoadedRow> loadPerson() override;
};

class AppraisalSource : public PersonGridSource {
  public:
    enum Col { Year = 1, Result = 2 };
    using PersonGridSource::PersonGridSource;
    Verdict check(const RowTexts& row) override;
    Verdict store(const RowTexts& row) override;
    void remove(const RowTexts& row) override;

  protected:
    std::vector<LoadedRow> loadPerson() override;
};

class CareerSource : public PersonGridSource {
  public:
    // RowId, never shown, names a stored event that has no month to be named by.
    enum Col {
        Month = 1,
        Reason = 2,
        Category = 3,
        Post = 4,
        Level = 5,
        NonLeading = 6,
        Special = 7,
        RowId = 8
    };
    using PersonGridSource::PersonGridSource;
    Verdict check(const RowTexts& row) override;
    // Saving an event also keeps the person's 工作时间 and 职务类别 in the staff row in step.
    Verdict store(const RowTexts& row) override;
    void remove(const RowTexts& row) override;

  protected:
    std::vector<LoadedRow> loadPerson() override;
};

// The salary-change rows are written by the engine; the grid shows them and deletes one at a
// time, after which the staff row holds the salary of the row now current.
class SalarySource : public PersonGridSource {
  public:
    enum Col { Reason = 1, Month = 2, FirstAmount = 9, LastAddend = 17, Total = 18, Raise = 19 };
    using PersonGridSource::PersonGridSource;
    void remove(const RowTexts& row) override;

  protected:
    std::vector<LoadedRow> loadPerson() override;
};

} // namespace kav::gridlogic
