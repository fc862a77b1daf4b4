#pragma once
// The two lists of the staff list window: the staff of a unit (of one duty within it, or of a
// name search over all units) with the month each began work, and the salary-change records of
// the chosen person with their amounts as stored.

#include "GridSource.h"

#include <QStringList>

namespace kav::stafflist {

class StaffListSource : public gridlogic::GridSource {
  public:
    enum Col { Count = 1, Key = 2, Name = 3, Sex = 4, Born = 5, StartWork = 6, Category = 7, Post = 8 };
    enum class Listing { Unit, Duty, Search };

    explicit StaffListSource(Db& db) : m_db(db) {}

    // What the next load lists: the unit's staff, the unit's staff holding the duty (the empty
    // duty: those without one), or every unit's persons whose name holds the text literally.
    void setListing(Listing listing, const QString& unitCode, const QString& argument = QString());
    Listing listing() const { return m_listing; }
    QString unitCode() const { return m_unitCode; }
    QString argument() const { return m_argument; }

    // The persons, counted from 1. The start-work month clears the 不定等次 appraisal of the
    // year work began, so a load writes; it runs as one transaction. Throws DbError.
    std::vector<gridlogic::LoadedRow> load() override;
    // The trimmed 所属单位 of each row of the last load, in its order.
    const QStringList& loadedUnitNames() const { return m_unitNames; }

  private:
    Db& m_db;
    Listing m_listing = Listing::Unit;
    QString m_unitCode;
    QString m_argument;
    QStringList m_unitNames;
};

class SalaryListSource : public gridlogic::GridSource {
  public:
    // RowId, never shown, names the record a row shows: several records may share a month and
    // a reason.
    enum Col {
        Reason = 1,
        Month = 2,
        Category = 3,
        Post = 4,
        NonLeader = 5,
        Special = 6,
        Level = 7,
        Step = 8,
        PostWage = 9,
        GradeWage = 10,
        TeacherNurse = 11,
        Subsidy = 12,
        Housing = 13,
        Special1 = 14,
        Special2 = 15,
        Special3 = 16,
        Remote = 17,
        Total = 18,
        Raise = 19,
        RowId = 20
    };

    explicit SalaryListSource(Db& db) : m_db(db) {}
    void setPersonKey(const QString& key) { m_key = key.trimmed(); }
    QString personKey() const { return m_key; }

    // The person's records oldest first (the current salary last), amounts trimmed but not
    // reformatted; nothing without a person. Throws DbError.
    std::vector<gridlogic::LoadedRow> load() override;

  private:
    Db& m_db;
    QString m_key;
};

} // namespace kav::stafflist
