/*
 * Works out the pay sheet's amounts and its stored text. Amounts are read through Val, and both
 * DiscountedPay and PensionPayTotal end in PensionAmountText, so every result has two decimals;
 * the cells are packed with a "$" after each item for txtz.内容 and unpacked again.
 */
#include "PensionPay.h"

#include "PensionPayRecords.h"
#include "SalarySums.h"
#include "Values.h"

namespace kav::retirees {

using namespace Qt::StringLiterals;

QString NextPensionPayNumber(Db& db, const QString& year) {
    const std::optional<qint64> largest = records::PensionPayRecords(db).largestNumber(year.trimmed());
    // A largest of 41 gives "0042"; 12345 would stay five digits, because four is only the minimum
    // width.
    const qint64 next = largest ? *largest + 1 : 1;
    return u"%1"_s.arg(next, 4, 10, QLatin1Char('0'));
}

QString PensionAmountText(const Amount& value) {
    return value.toFixed2();
}

QString DiscountedPay(const QString& postPay, const QString& gradePay, const QString& percentage) {
    const Amount base = Val(postPay) + Val(gradePay);
    const Amount percent = Val(percentage);
    // base x percent / 100, exact to the millionth before the named rounding.
    const Amount product = base.mulDiv(percent.micros(), 100 * Amount::Scale);
    return PensionAmountText(product);
}

QString PensionPayTotal(const QStringList& amounts) {
    Amount sum;
    for (const QString& a : amounts)
        sum = salarysums::AddRoundedCents(sum, Val(a));
    return PensionAmountText(sum);
}

QString PackPensionPayCells(const QStringList& items) {
    QString packed;
    for (const QString& item : items) {
        QString t = item.trimmed();
        t.remove(QLatin1Char('$'));
        packed += t + QLatin1Char('$');
    }
    return packed;
}

QStringList UnpackPensionPayCells(const QString& packed, int count) {
    QStringList items = packed.trimmed().split(QLatin1Char('$'));
    // The text ends with "$": the piece after it is no item.
    if (!items.isEmpty() && packed.trimmed().endsWith(QLatin1Char('$'))) items.removeLast();
    while (items.size() < count)
        items << QString();
    return items.mid(0, count);
}

} // namespace kav::retirees
