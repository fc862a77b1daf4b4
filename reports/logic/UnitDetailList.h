#pragma once
// The unit detail list (单位明细表): for one change reason, a line per salary-change record of
// the unit with the pay before and after and the difference, closed by a totals row, on pages
// of 10 or 20 lines under the repeated headings. Organ layout jgmxb.cel, institution symxb.cel.

#include "Form.h"
#include "IndividualReport.h"

#include <optional>

namespace kav {

// The lines per page the dialog's box asks for: 10 only for "10", else 20 (an empty box too).
int DetailLinesPerPage(const QString& boxText);
// Rows of the filled sheet, row 0 included: the four header rows and the template's row 0,
// then whole pages of lines holding the n lines and the totals row.
int DetailRowCount(int lines, int perPage);

// The records one printed sheet of a reason lists, each with its own row and its before row
// found once. The before row is absent for a person's first row.
struct FormLine {
    PrintRecord record;
    std::optional<records::SalaryRow> before;
};
std::vector<FormLine> FormLines(Db& db, const QString& unitCode, const QString& reason, const QString& from,
                                const QString& to, const QString& category);

class UnitDetailList {
  public:
    UnitDetailList(Db& db, const QString& celFolder, PageKind kind);

    PageKind kind() const { return m_kind; }
    QString templatePath() const;

    // Fills the reason's list into the sheet, replacing what it held. False, with the sheet
    // untouched, when the reason has no records. Throws FormError for a template that cannot
    // be used.
    bool fill(Form& sheet, const QString& unitCode, const QString& unitName, const QString& reason,
              const QString& from, const QString& to, const QString& category, int perPage);
    // The same from lines already selected.
    void fill(Form& sheet, const std::vector<FormLine>& lines, const QString& unitName, const QString& reason,
              int perPage);

  private:
    Db& m_db;
    QString m_folder;
    PageKind m_kind;
    std::optional<Form> m_blank;
};

} // namespace kav
