#pragma once
// The plan review sheet (方案审核表): for one change reason, the count and the pay sums of the
// unit's records in row 7, the same per category and post in rows 8 to 33, and the approval
// block on the right. Organ layout jgsh.cel, institution sysh.cel.

#include "Form.h"
#include "IndividualReport.h"
#include "UnitDetailList.h"

#include <QDate>

namespace kav {

// Which records a row of the sheet takes. The filters compare the stored texts; a NULL never
// matches, so a record without a post stands in no post row and no row of the post-less.
struct ReviewRowFilter {
    enum class Leading { Any, Leading, NonLeading };
    int row = 0;
    QStringList categories; // 职务类别 one of these; empty: any
    bool byPost = false;
    QString post;                   // 职务 equal to this (the empty text for the post-less rows)
    Leading leading = Leading::Any; // 非领导: "是" non-leading, any other text leading, NULL neither
};

// The rows 8 to 33 of a variant, in row order.
const QList<ReviewRowFilter>& ReviewRows(PageKind kind);
bool RowTakes(const ReviewRowFilter& filter, const records::SalaryRow& row);

// "2024年03月05日"
QString ReviewDateText(const QDate& today);

class ReviewSheet {
  public:
    ReviewSheet(Db& db, const QString& celFolder, PageKind kind);

    QString templatePath() const;
    // Fills the reason's sheet, replacing what the sheet held. False, with the sheet untouched,
    // when the reason has no records. Throws FormError for a template that cannot be used.
    bool fill(Form& sheet, const QString& unitCode, const QString& unitName, const QString& reason,
              const QString& from, const QString& to, const QString& category, const QDate& today);
    // The same from lines already selected: every row is computed from this one list.
    void fill(Form& sheet, const std::vector<FormLine>& lines, const QString& unitName, const QString& reason,
              const QDate& today);

  private:
    Db& m_db;
    QString m_folder;
    PageKind m_kind;
    std::optional<Form> m_blank;
};

} // namespace kav
