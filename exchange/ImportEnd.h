#pragma once
// The box that ends a staff import, whichever sheet it read: its first line, how many persons
// came in and, when the unit already held some, how many, their names one a line in the details.

#include "Notifier.h"

#include <QString>
#include <QStringList>

namespace kav::exchange {

// "first line\n共导入N人。" with "\nM人已存在，没有导入。" when M is not 0.
QString ImportEndText(const QString& firstLine, int imported, int existing);

// Shows the text (titled 提示信息, warning icon), with the names of the persons the unit already
// held as its details.
void TellImportEnd(Notifier& notifier, const QString& text, const QStringList& existing);

} // namespace kav::exchange
