#pragma once
// The retired staff of a unit (txb) as the retiree grid edits them: the unit's list, the unit's
// retirees holding one post, or the retirees of every unit whose name holds a text. Columns 1
// onward: the running count, the key, name, sex, birth month, start month, category, post,
// retirement month, pay before retirement, pay, allowance, total and the kind of retirement.

#include "AppState.h"
#include "GridSource.h"
#include "SheetWriter.h"

namespace kav::retirees {

class RetireeSource : public gridlogic::GridSource {
  public:
    enum Col {
        Count = 1,
        Key = 2,
        Name = 3,
        Sex = 4,
        Born = 5,
        WorkStart = 6,
        Category = 7,
        Post = 8,
        RetiredMonth = 9,
        PayBefore = 10,
        Pay = 11,
        Allowance = 12,
        Total = 13,
        Kind = 14
    };
    static constexpr int ColumnCount = 14;
    enum class Listing { Unit, Post, Search };

    RetireeSource(Db& db, const AppState& state) : m_db(db), m_state(state) {}

    // What the next load lists: the unit's retirees, those of the unit holding the post (the
    // empty post: those without one), or the name search over every unit (taken literally).
    void setUnit(const QString& unitCode) { m_unitCode = unitCode.trimmed(); }
    QString unitCode() const { return m_unitCode; }
    void setListing(Listing listing, const QString& argument = {});
    Listing listing() const { return m_listing; }
    QString argument() const { return m_argument; }

    std::vector<gridlogic::LoadedRow> load() override;
    // Key and name present, the key five characters, and a new row's key held by nobody, retired
    // or serving (keys are shared: a retiree under a serving person's key would take over that
    // person's records).
    gridlogic::Verdict check(const gridlogic::RowTexts& row) override;
    // An edited row updates the retiree it was loaded as, whatever its key cell shows; a new row
    // goes into the listed unit.
    gridlogic::Verdict store(const gridlogic::RowTexts& row) override;
    // The retiree with pay sheets and pension changes, as one transaction.
    void remove(const gridlogic::RowTexts& row) override;
    // The key a new row starts with: the next one that no serving or retired person holds.
    QString nextPersonKey();

    // The headers of columns 1 onward.
    static const QStringList& Headers();
    // The rows of a load as a spreadsheet: every column with its header, keys and months as
    // text, amounts as numbers where they are plain.
    static SheetTable ExportTable(const std::vector<gridlogic::LoadedRow>& rows);

  private:
    QString unitName();

    Db& m_db;
    const AppState& m_state;
    Listing m_listing = Listing::Unit;
    QString m_unitCode;
    QString m_argument;
};

} // namespace kav::retirees
