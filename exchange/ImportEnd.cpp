/*
 * Builds and shows the closing message of a staff import: a line counting the persons imported, a
 * line counting those already present when there are any, and one line per name of those in the
 * details.
 */
#include "ImportEnd.h"

namespace kav::exchange {

QString ImportEndText(const QString& firstLine, int imported, int existing) {
    QString text = firstLine + QStringLiteral("\n共导入%1人。").arg(imported);
    // A zero or negative count adds no line.
    if (existing > 0) text += QStringLiteral("\n%1人已存在，没有导入。").arg(existing);
    return text;
}

void TellImportEnd(Notifier& notifier, const QString& text, const QStringList& existing) {
    const QString title = QStringLiteral("提示信息");
    if (existing.isEmpty()) {
        notifier.message(title, text, MsgIcon::Warning);
        return;
    }
    QStringList lines;
    for (const QString& name : existing)
        lines << QStringLiteral("“%1”已存在不能导入").arg(name);
    notifier.detailedMessage(title, text, lines.join(QLatin1Char('\n')), MsgIcon::Warning);
}

} // namespace kav::exchange
