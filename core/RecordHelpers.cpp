#include "RecordHelpers.h"

#include "SqlBuild.h"
#include "Values.h"

namespace kav {

namespace {

// Keys are five digits: stored files, the key repair at start-up and the text order of every
// person query depend on it. A key of another shape (a hand-edited or damaged row) is neither
// counted nor handed out again.
const QString kFiveDigitKeys =
    QStringLiteral("select 序号 as k from dab where 序号 glob '[0-9][0-9][0-9][0-9][0-9]' "
                   "union select 序号 from txb where 序号 glob '[0-9][0-9][0-9][0-9][0-9]'");

constexpr int kLargestKey = 99999;

QString keyText(int v) {
    return QStringLiteral("%1").arg(v, 5, 10, QLatin1Char('0'));
}

} // namespace

QString NextPersonKey(Db& db) {
    // Five-digit texts order as their numbers, so the text maximum is the largest key.
    const QVariant max =
        db.scalar(QStringLiteral("select max(k) from (") + kFiveDigitKeys + QLatin1Char(')'));
    const int largest = max.isValid() ? max.toString().toInt() : 0;
    if (largest < kLargestKey) return keyText(largest + 1);
    // The top key is taken: the lowest key that no serving or retired person holds.
    int expected = 1;
    for (const Row& r : db.query(kFiveDigitKeys + QStringLiteral(" order by k"))) {
        const int k = r.text(QStringLiteral("k")).toInt();
        if (k < expected) continue; // 00000
        if (k > expected) return keyText(expected);
        ++expected;
    }
    if (expected <= kLargestKey) return keyText(expected);
    throw DbError(DbError::Kind::Other,
                  QStringLiteral("人员代码已用完：00001至99999都已有人使用，不能再增加人员！"));
}

RecordSet SalaryRowsInOrder(Db& db, const QString& personKey) {
    return db.query(QStringLiteral("select * from gzbd where 序号=? order by 执行年月, val(合计), rowid"),
                    {personKey});
}

std::optional<Row> NewestSalaryRow(Db& db, const QString& personKey) {
    const RecordSet rs = db.query(
        QStringLiteral(
            "select * from gzbd where 序号=? order by 执行年月 desc, val(合计) desc, rowid desc limit 1"),
        {personKey});
    if (rs.isEmpty()) return std::nullopt;
    return rs.first();
}

bool HasSalaryRowAt(Db& db, const QString& personKey, const QString& reason, const QString& month) {
    return db.scalar(QStringLiteral("select count(*) from gzbd where 序号=? and 变化原因=? and 执行年月=?"),
                     {personKey, reason, month})
               .toLongLong() > 0;
}

void SyncSalarySummary(Db& db, const QString& personKey) {
    const std::optional<Row> newest = NewestSalaryRow(db, personKey);
    if (!newest) {
        db.exec(BuildUpdateSql(QStringLiteral("dab"), QStringLiteral("序号=?"), {personKey},
                               QStringLiteral("档次,级别,工资,津贴,合计"),
                               {QString(""), QString(""), QString(""), QString(""), QString("")}));
        return;
    }
    const Row& r = *newest;
    Amount allowances;
    for (const char* col : {"教护", "房贴", "津贴补贴", "特殊津贴1", "特殊津贴2", "特殊津贴3", "边远津贴"})
        allowances += Val(r.value(QString::fromUtf8(col)));
    allowances = allowances.rounded(2, Rounding::HalfUp);
    const Amount pay = Val(r.value(QStringLiteral("岗位工资"))) + Val(r.value(QStringLiteral("薪级工资")));
    db.exec(BuildUpdateSql(QStringLiteral("dab"), QStringLiteral("序号=?"), {personKey},
                           QStringLiteral("职务类别,职务,档次,级别,工资,津贴,合计"),
                           {r.value(QStringLiteral("职务类别")), r.value(QStringLiteral("职务")),
                            r.value(QStringLiteral("档次")), r.value(QStringLiteral("级别")),
                            FormatAmount(pay.toPlain()), allowances.toPlain(),
                            FormatAmount((pay + allowances).toPlain())}));
}

void RefreshPromotionYears(Db& db, const QString& personKey) {
    const RecordSet steps = db.query(
        QStringLiteral("select 执行年月 from gzbd where 序号=? and 变化原因='正常晋档' order by 执行年月"),
        {personKey});
    const QString stepYear =
        steps.isEmpty() ? QStringLiteral(" ") : steps.last().text(QStringLiteral("执行年月")).left(4);
    // Written directly: the builder would cut the single blank that marks "no step raise".
    db.exec(QStringLiteral("update dab set 考核年起=? where 序号=?"), {stepYear, personKey});
    const RecordSet grades = db.query(
        QStringLiteral("select 执行年月 from gzbd where 序号=? and 变化原因='正常晋级' order by 执行年月"),
        {personKey});
    const QString gradeYear =
        grades.isEmpty() ? QString("") : grades.last().text(QStringLiteral("执行年月")).trimmed().left(4);
    db.exec(QStringLiteral("update dab set 任职时间=? where 序号=?"), {gradeYear, personKey});
}

} // namespace kav
