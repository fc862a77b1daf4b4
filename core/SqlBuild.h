#pragma once
// Statement builders and the small text helpers every window uses.

#include "Db.h"

#include <QStringList>
#include <QVariant>

#include <optional>

namespace kav {

// A statement that inserts one row: columns from a comma-separated list, one bound value per
// column. The empty statement when the list holds no comma or the counts differ.
Statement BuildInsertSql(const QString& table, const QString& columns, const QVariantList& values);

// A statement that updates the rows a condition selects. The condition is a filter written
// without "where", with a '?' for each of conditionValues, appended as given.
Statement BuildUpdateSql(const QString& table, const QString& condition, const QVariantList& conditionValues,
                         const QString& columns, const QVariantList& values);

// The value as the builders bind it: trailing blanks cut from texts, dates as MM-DD-YYYY
// hh:mm:ss, true/false as 1/0, numbers as their plain decimal text, anything else as NULL.
QVariant BindValue(const QVariant& v);

// Splits at a one-character separator. No separator in the text gives nullopt (the empty text
// and a one-item list included); a trailing separator adds no empty piece.
std::optional<QStringList> SplitText(const QString& text, QChar separator);
inline std::optional<QStringList> SplitText2(const QString& text, QChar separator) {
    return SplitText(text, separator);
}
int CountPieces(const QString& text, QChar separator);

// The default for NULL; every other value (empty text, blank, 0) unchanged.
QVariant Nz(const QVariant& value, const QVariant& defaultValue);
// NULL reads as the empty text; anything else as its text.
QString NzText(const QVariant& value);

bool IsBlank(const QString& text);
QString Quote(const QString& text);

// The key filter of numeric boxes: the key code when its upper-case character is allowed (or
// it is backspace and that is allowed), else 0; the caller beeps on 0.
int FilterKey(int keyCode, const QString& allowed, bool backspaceAllowed);

} // namespace kav
