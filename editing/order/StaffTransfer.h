#pragma once
// Moving serving staff to another unit: the lists the clerk ticks persons in (a unit's staff,
// its holders of one post, or a name over all units) and the move itself, which puts every row
// of the ticked persons in the five staff tables under the receiving unit, all in one step.

#include "Db.h"
#include "Notifier.h"
#include "StaffRecords.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace kav::order {

class StaffTransfer {
  public:
    StaffTransfer(Db& db, Notifier& notifier) : m_db(db), m_notifier(notifier) {}

    // The posts of the duty list, after its empty item.
    static const QStringList& Duties();

    // Each gives nothing (the error shown) when the list could not be read.
    std::optional<std::vector<records::StaffBrief>> unitStaff(const QString& unitCode);
    std::optional<std::vector<records::StaffBrief>> postHolders(const QString& unitCode, const QString& post);
    // A blank text lists nothing and reads nothing: the caller keeps its list.
    std::optional<std::vector<records::StaffBrief>> byName(const QString& text);

    // Moves the persons of the stored keys to the unit. Without a receiving unit the clerk is
    // told "请选择要调入的单位" and nothing is written; with no key nothing is written either.
    // Gives the number of persons moved, or -1 when refused or failed (the error shown, nothing
    // kept).
    int transfer(const QStringList& storedKeys, const QString& unitName, const QString& unitCode);

  private:
    template <class F> std::optional<std::vector<records::StaffBrief>> read(F&& f);
    Db& m_db;
    Notifier& m_notifier;
};

} // namespace kav::order
