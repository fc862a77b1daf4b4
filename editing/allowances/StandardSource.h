#pragma once
// The rows of the standard editor's grid: month, category, post (locked) and the amount. A row
// is stored by its own key as it was loaded, so no reload can make an amount land on another
// post; an amount that is no number is refused and the stored one stays.

#include "GridSource.h"
#include "StandardKind.h"
#include "StandardTables.h"

namespace kav::allowances {

class StandardSource : public gridlogic::GridSource {
  public:
    enum Column { Month = 1, Category, Post, Amount };

    StandardSource(Db& db, const StandardKind& kind) : m_db(db), m_kind(kind) {}

    // What load() lists: every row, or the rows of one month.
    void showAll() { m_month.reset(); }
    void showMonth(const QString& month) { m_month = month.trimmed(); }

    std::vector<gridlogic::LoadedRow> load() override;
    gridlogic::Verdict check(const gridlogic::RowTexts& row) override;
    gridlogic::Verdict store(const gridlogic::RowTexts& row) override;

  private:
    Db& m_db;
    const StandardKind& m_kind;
    std::optional<QString> m_month;
};

} // namespace kav::allowances
