#pragma once
// The two printed forms of a retiree's pay sheet: the retirement notice (txtz.cel) and the
// approval form (txsh.cel), filled from the sheet as it stands on screen.

#include "Form.h"
#include "PensionPayModel.h"

#include <QDate>

namespace kav::retirees {

// Whole years from the start of work to the start of the pension, counting the years of the two
// months only (September of Y to December of Y+40 gives 40, and so does December of Y to
// January of Y+40). Empty when either month does not begin with a year of four digits.
QString YearsOfService(const QString& workStart, const QString& payStart);

// Civil servants and the organs' workers take the organ form; every other category, an empty
// one included, the institution form.
bool TakesOrganForm(const QString& category);

// "2024年03月05日"
QString FormDateText(const QDate& today);

// Each fills the form into a sheet loaded from its template, which the sheet replaces. Throw
// FormError naming the file when the template cannot be used.
void FillNotice(Form& sheet, const PensionPayModel& pensionPay, const QDate& today);
void FillApproval(Form& sheet, const PensionPayModel& pensionPay, const QDate& today);

// The templates' file names in the cel folder.
QString NoticeTemplate(const QString& celFolder);
QString ApprovalTemplate(const QString& celFolder);

} // namespace kav::retirees
