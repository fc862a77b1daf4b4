#pragma once
// The tables of the allowance standards. StandardAmounts keeps the amount rows of either kind
// (jtbt or byjt, by the kind it is given); StandardDocuments (of the record layer) the
// document numbers of the allowance standards (jtwj). The callers bind their steps into one transaction.

#include "AllowanceDocuments.h"
#include "Db.h"
#include "StandardKind.h"

#include <optional>
#include <vector>

namespace kav::allowances {

// One amount row, each text trimmed.
struct StandardRow {
    QString month;
    QString category;
    QString post;
    QString amount;
};

class StandardAmounts {
  public:
    StandardAmounts(Db& db, const StandardKind& kind) : m_db(db), m_kind(kind) {}

    // In stored order.
    std::vector<StandardRow> all();
    std::vector<StandardRow> ofMonth(const QString& month);
    bool exists(const QString& month);
    // The kind's post rows for the month, in their order, amounts empty.
    void insertStandard(const QString& month);
    void deleteMonth(const QString& month);
    // The amount of the row with that month, category and post, stored as given.
    void setAmount(const StandardRow& row);

  private:
    std::vector<StandardRow> read(const QString& sql, const QVariantList& values);
    Db& m_db;
    const StandardKind& m_kind;
};

// The documents of the allowance standards live with the record layer.
using StandardDocument = records::AllowanceDocument;
using StandardDocuments = records::AllowanceDocuments;

} // namespace kav::allowances
