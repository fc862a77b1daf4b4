#pragma once
// The editor of one kind of allowance standard: the list of standards (month and document
// number, for the kind that has documents), the rows of all standards or of one month, adding a
// standard with its post rows, deleting one, and storing a typed amount in its own row. Every
// action is one transaction; a refusal or a failure is told through the notifier and leaves the
// tables as they were.

#include "Db.h"
#include "Notifier.h"
#include "StandardKind.h"
#include "StandardTables.h"

#include <optional>
#include <vector>

namespace kav::allowances {

class AllowanceStandards {
  public:
    AllowanceStandards(Db& db, Notifier& notifier, const StandardKind& kind)
        : m_db(db), m_notifier(notifier), m_kind(kind) {}

    const StandardKind& kind() const { return m_kind; }

    // The standards by month (FillCombos); empty for the kind without documents. Nothing when
    // the list could not be read (the error shown).
    std::optional<std::vector<StandardDocument>> documents();
    // The pick rule of the two lists: the standard of the picked month or document number.
    std::optional<StandardDocument> pickMonth(const QString& month);
    std::optional<StandardDocument> pickNumber(const QString& number);

    // LoadAll and LoadMonth: in stored order. Nothing when unreadable (the error shown).
    std::optional<std::vector<StandardRow>> loadAll();
    std::optional<std::vector<StandardRow>> loadMonth(const QString& month);

    // 新增: the month normalised first (a month that is none counts as empty). True when the
    // standard was added.
    bool add(const QString& month, const QString& number = QString());
    // 删除: the month normalised first; an empty month is refused, then the clerk confirms.
    // True when the clerk confirmed and the rows (if any) were deleted.
    bool remove(const QString& month);
    // Stores the amount of one row by its own key. An amount that is not a number is refused
    // (the stored one stays); a row without a key stores nothing. True when stored or nothing
    // was to be stored.
    bool storeAmount(const StandardRow& row);

    // Whether the text may stand as an amount: empty, or digits with at most one point.
    static bool IsAmountText(const QString& text);
    // The refusal of an amount that is no number.
    static QString AmountRefusal();

  private:
    Db& m_db;
    Notifier& m_notifier;
    const StandardKind& m_kind;
};

} // namespace kav::allowances
