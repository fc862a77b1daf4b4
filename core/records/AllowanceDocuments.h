#pragma once
// The documents of the allowance standards (jtwj): one row a month, with the number of the
// document that set the month's allowances.

#include "Db.h"

#include <optional>
#include <vector>

namespace kav::records {

struct AllowanceDocument {
    QString month;  // 执行年月
    QString number; // 执行文号
};

class AllowanceDocuments {
  public:
    explicit AllowanceDocuments(Db& db) : m_db(db) {}

    // By month, each text trimmed.
    std::vector<AllowanceDocument> all();
    // The document of a month, the month of a document (both compared trimmed), the texts
    // trimmed.
    std::optional<AllowanceDocument> byMonth(const QString& month);
    std::optional<AllowanceDocument> byNumber(const QString& number);
    // 执行文号 of the month's document (the month compared trimmed) as stored, as a printed form
    // quotes it; empty without one.
    QString storedNumberOfMonth(const QString& month);
    // Whether a standard holds the month or the document number.
    bool taken(const QString& month, const QString& number);
    void insert(const AllowanceDocument& document);
    void deleteMonth(const QString& month);

  private:
    RecordSet first(const QString& sql, const QString& value);
    static std::optional<AllowanceDocument> trimmed(const RecordSet& rs);
    Db& m_db;
};

} // namespace kav::records
