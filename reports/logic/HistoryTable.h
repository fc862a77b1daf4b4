#pragma once
// The history table (历史沿革表): every person of the unit on a page of their own with all their
// salary-change rows, whatever the reasons, months and category chosen. Organ layout
// jgygb.cel, institution syygb.cel. A history longer than a page continues under the repeated
// header rows.

#include "Form.h"
#include "IndividualReport.h"
#include "StaffRecords.h"

namespace kav {

using HistoryPerson = records::PersonHeading;

class HistoryTable {
  public:
    HistoryTable(Db& db, const QString& celFolder, PageKind kind);

    QString templatePath() const;
    // The unit's staff by 排序.
    std::vector<HistoryPerson> persons(const QString& unitCode);
    // The person's page, replacing what the sheet held. Throws FormError for a template that
    // cannot be used.
    void fill(Form& sheet, const HistoryPerson& person, const QString& unitName);

  private:
    Db& m_db;
    QString m_folder;
    PageKind m_kind;
    std::optional<Form> m_blank;
};

} // namespace kav
