#pragma once
// The one entry point through which the engine places a person by the 2006 reform tables.

#include <QString>

namespace kav {

// Chooses the reform table of the staff category and places the person by it: a grade key, or
// the empty text for a category other than the seven or an input the table does not cover.
// The post is taken in-out: the 事业管理, 事业专技 and 事业技工 tables replace a post name they
// know by its level number, and the caller's variable then holds that number. The other tables,
// and an unknown category, leave it as it was.
QString LookupReformPlacement(const QString& category, QString& post, int yearsInPost, int serviceYears);

} // namespace kav
