#pragma once
// The source of the staff grid: the serving staff of a unit (dab), of one post within it, or the
// persons of every unit whose name holds a text. The columns, 1 onward: the running count, the
// hidden person key, name, sex, birth month, placement code and the three salary sums.

#include "AppState.h"
#include "GridSource.h"

namespace kav::gridlogic {

class StaffSource : public GridSource {
  public:
    enum Col {
        Count = 1,
        Key = 2,
        Name = 3,
        Sex = 4,
        Birth = 5,
        Placement = 6,
        Pay = 7,
        Allowance = 8,
        Total = 9
    };
    enum class Listing { Unit, Duty, Search };

    StaffSource(Db& db, const AppState& state) : m_db(db), m_state(state) {}

    // What the next load lists. The unit stays for Duty and for the store of a new person; the
    // argument is the duty or the searched text.
    void setUnit(const QString& unitCode) { m_unitCode = unitCode.trimmed(); }
    QString unitCode() const { return m_unitCode; }
    void setListing(Listing listing, const QString& argument);
    Listing listing() const { return m_listing; }
    QString argument() const { return m_argument; }

    // The persons of the listing, counted from 1. The unit's own list formats its amounts and
    // carries each person's data-check mark; the other lists show the amounts as stored.
    std::vector<LoadedRow> load() override;
    // The 所属单位 of each row of the last load, in its order.
    const QStringList& loadedUnitNames() const { return m_unitNames; }
    // The 所属单位 of a person, trimmed; nothing without a staff row. Throws DbError.
    std::optional<QString> unitNameOf(const QString& key);
    // The key a new person gets. Throws DbError (also when every key is taken).
    QString nextPersonKey();

    Verdict check(const RowTexts& row) override;
    // A new person goes into the listed unit; of a stored person only what the clerk may edit
    // in the list is written (the salary columns belong to the engine).
    Verdict store(const RowTexts& row) override;
    // Deletes the person with every record held under the key, as one transaction.
    void remove(const RowTexts& row) override;

  private:
    QString unitName();

    Db& m_db;
    const AppState& m_state;
    Listing m_listing = Listing::Unit;
    QString m_unitCode;
    QString m_argument;
    QStringList m_unitNames;
};

} // namespace kav::gridlogic
