#include "ReportMerge.h"

#include "DatabaseBackup.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace kav::exchange {

namespace {

const QString kReform = QStringLiteral("2006套改");

// A created unit whose name another unit already bears: names link units to their children and
// staff, so two units of one name would mix them up.
struct DuplicateUnitName {
    QString name;
};

const QStringList& unitColumns() {
    static const QStringList c = {"编号",     "单位名称",     "层次",         "单位性质", "经费来源",
                                  "转正高定", "边远津贴类别", "可否浮动工资", "上级单位", "排序"};
    return c;
}

// Copied from a reported person as stored: new persons get all of them, matched persons all but
// the identity (姓名, 性别, 出生年月, which stay as they are here).
const QStringList& staffUpdateColumns() {
    static const QStringList c = {"高套低套原因", "工资",     "津贴", "合计",     "级别",     "档次",
                                  "原工资",       "职务类别", "职务", "工作时间", "套改年限", "考核年起"};
    return c;
}
const QStringList& staffIdentityColumns() {
    static const QStringList c = {"姓名", "性别", "出生年月", "所属单位"};
    return c;
}

struct RecordTable {
    QString table;
    QStringList columns; // without 序号 and 单位编号, which the merge writes itself
    QString order;
};

const std::vector<RecordTable>& recordTables() {
    static const std::vector<RecordTable> tables = [] {
        QStringList salary = records::SalaryRows::ColumnList().split(QLatin1Char(','));
        salary.removeAll(QStringLiteral("序号"));
        salary.removeAll(QStringLiteral("单位编号"));
        return std::vector<RecordTable>{
            {"xlb", {"毕业年月", "学历", "学制", "套改学年", "所属单位"}, "毕业年月"},
            {"khb", {"考核年度", "考核结果", "所属单位"}, "考核年度"},
            {"jlb",
             {"变化年月", "变化原因", "职务类别", "职务", "非领导", "岗位等级", "特殊岗位", "所属单位",
              "处理"},
             "变化年月"},
            {"gzbd", salary, "执行年月"},
        };
    }();
    return tables;
}

const QStringList& reformCompared() {
    static const QStringList c = {"级别", "档次", "岗位工资", "薪级工资", "合计"};
    return c;
}

QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

} // namespace

ReportMerge::ReportMerge(Db& target, const QString& targetPath, const QString& key, Notifier& notifier,
                         ProgressSink* progress)
    : m_db(target), m_targetPath(targetPath), m_key(key), m_notifier(notifier), m_progress(progress) {}

QStringList ReportMerge::missingColumns() {
    QStringList missing;
    auto need = [&](const QString& table, const QStringList& columns) {
        for (const QString& c : columns)
            if (!m_source.columnExists(table, c)) missing << table + QLatin1Char('.') + c;
    };
    need(QStringLiteral("dwmc"), unitColumns());
    need(QStringLiteral("dab"), staffUpdateColumns() + staffIdentityColumns() +
                                    QStringList{QStringLiteral("序号"), QStringLiteral("单位编号")});
    for (const RecordTable& t : recordTables())
        need(t.table, t.columns + QStringList{QStringLiteral("序号")});
    return missing;
}

bool ReportMerge::run(const QString& reportedPath, const QString& unitName) {
    m_counts = {};
    m_nextKey = 0;
    const QString path = reportedPath.trimmed();
    if (path.isEmpty()) return false;
    if (SameFile(path, m_targetPath)) {
        m_notifier.notice(QStringLiteral("所选文件就是正在使用的数据库文件，不能导入！"));
        return false;
    }
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) {
        m_notifier.notice(
            QStringLiteral("上报的数据文件旁边有尚未写入文件的日志，文件可能正被另一个程序使用，"
                           "请先关闭那个程序！"));
        return false;
    }
    // A reported file is trusted only whole: its key, its tables and every page of it.
    if (const QString why = CheckDatabaseFile(path, m_key); !why.isEmpty()) {
        m_notifier.notice(QStringLiteral("上报的数据文件打不开：") + why);
        return false;
    }
    try {
        m_source.openReadOnly(path, m_key);
    } catch (const DbError& e) {
        m_notifier.notice(QStringLiteral("上报的数据文件打不开：") + e.clerkText());
        return false;
    }
    struct Closer {
        Db& db;
        ~Closer() { db.close(); }
    } closer{m_source};

    if (const QStringList missing = missingColumns(); !missing.isEmpty()) {
        m_notifier.detailedMessage(QStringLiteral("提示信息"), QStringLiteral("上报数据有问题,请检查!"),
                                   QStringLiteral("上报文件缺少：") + missing.join(QStringLiteral("、")),
                                   MsgIcon::Warning);
        return false;
    }

    const QString name = unitName.trimmed();
    const RecordSet tops = m_source.query(
        QStringLiteral("select * from dwmc where trim(单位名称)=? and 层次='一' order by rowid"), {name});
    if (tops.isEmpty()) {
        const RecordSet any =
            m_source.query(QStringLiteral("select 单位名称 from dwmc where 层次='一' order by rowid"));
        if (any.isEmpty())
            m_notifier.notice(QStringLiteral("上报的数据文件中没有任何单位信息！"));
        else
            m_notifier.notice(QStringLiteral("一级单位名称不匹配！你上报的单位名称是：") +
                              any.first().text(QStringLiteral("单位名称")).trimmed());
        return false;
    }
    const QString topCode = tops.first().text(QStringLiteral("编号")).trimmed();
    const QString topName = tops.first().text(QStringLiteral("单位名称")).trimmed();
    const QVariant targetTop =
        m_db.scalar(QStringLiteral("select 编号 from dwmc where trim(单位名称)=? order by rowid"), {topName});
    if (!targetTop.isValid()) {
        m_notifier.notice(QStringLiteral("一级单位名称不匹配！你导入的单位名称是：") + topName);
        return false;
    }

    // The messages wait until the transaction is over, whichever way it ended.
    QString failure;
    QString failureDetail;
    try {
        Transaction t(m_db);
        struct Release {
            ReportMerge& m;
            ~Release() { m.releaseCopies(); }
        } release{*this};
        prepareCopies();
        mergeUnits(topCode, topName, targetTop.toString().trimmed());
        t.commit();
    } catch (const DuplicateUnitName& d) {
        failure = QStringLiteral("单位名称重复！");
        failureDetail = d.name;
    } catch (const DbError& e) {
        if (e.kind() == DbError::Kind::MissingColumn || e.kind() == DbError::Kind::MissingTable) {
            failure = QStringLiteral("上报数据有问题,请检查!");
        } else {
            failure = QStringLiteral("导入上报数据时出错，没有导入任何数据。");
        }
        failureDetail = e.text();
    }
    if (!failure.isEmpty()) {
        m_counts = {};
        m_notifier.detailedMessage(QStringLiteral("提示信息"), failure, failureDetail, MsgIcon::Warning);
        return false;
    }
    m_db.checkpointIfChanged();
    m_notifier.notice(QStringLiteral("数据导入完毕，请注意数据验证标记！"));
    return true;
}

void ReportMerge::mergeUnits(const QString& topCode, const QString& topName, const QString& targetTop) {
    mergeStaff(topCode, targetTop);
    const QString childSql =
        QStringLiteral("select * from dwmc where 层次=? and trim(上级单位)=? order by 排序, rowid");
    for (const Row& second : m_source.query(childSql, {QStringLiteral("二"), topName})) {
        const QString secondName = second.text(QStringLiteral("单位名称")).trimmed();
        const QString secondTarget = targetUnit(second, QStringLiteral("二"), topName);
        mergeStaff(second.text(QStringLiteral("编号")).trimmed(), secondTarget);
        for (const Row& third : m_source.query(childSql, {QStringLiteral("三"), secondName})) {
            const QString thirdTarget = targetUnit(third, QStringLiteral("三"), secondName);
            mergeStaff(third.text(QStringLiteral("编号")).trimmed(), thirdTarget);
        }
    }
}

QString ReportMerge::nextPersonKey() {
    // Only the merge writes while it runs: the key after the last one given is the next unless
    // someone holds it (or the keys ran out), which asks the record layer again.
    if (m_nextKey > 0 && m_nextKey <= 99999) {
        const QString candidate = QString::number(m_nextKey).rightJustified(5, QLatin1Char('0'));
        const bool taken =
            m_db.scalar(
                    QStringLiteral("select 1 from dab where 序号=? union all select 1 from txb where 序号=?"),
                    {candidate, candidate})
                .isValid();
        if (!taken) {
            ++m_nextKey;
            return candidate;
        }
    }
    const QString key = records::StaffRecords(m_db).nextPersonKey();
    m_nextKey = key.toInt() + 1;
    return key;
}

QString ReportMerge::nextUnitCode() {
    const QVariant max = m_db.scalar(QStringLiteral("select max(val(编号)) from dwmc"));
    return QString::number(max.isValid() ? max.toLongLong() + 1 : 1);
}

QString ReportMerge::targetUnit(const Row& sourceUnit, const QString& level, const QString& parentName) {
    const QString name = sourceUnit.text(QStringLiteral("单位名称")).trimmed();
    const QVariant found = m_db.scalar(
        QStringLiteral("select 编号 from dwmc where trim(单位名称)=? and 层次=? and trim(上级单位)=? "
                       "order by rowid"),
        {name, level, parentName});
    if (found.isValid()) return found.toString().trimmed();
    if (m_db.scalar(QStringLiteral("select count(*) from dwmc where trim(单位名称)=?"), {name}).toLongLong() >
        0)
        throw DuplicateUnitName{name};
    const QString code = nextUnitCode();
    QVariantList values{code};
    for (int i = 1; i < unitColumns().size(); ++i)
        values << sourceUnit.value(unitColumns().at(i));
    m_db.exec(QStringLiteral("insert into dwmc (%1) values (%2)")
                  .arg(unitColumns().join(QLatin1Char(',')), placeholders(int(unitColumns().size()))),
              values);
    ++m_counts.unitsCreated;
    return code;
}

void ReportMerge::mergeStaff(const QString& sourceCode, const QString& targetCode) {
    const RecordSet persons = m_source.query(
        QStringLiteral("select * from dab where trim(单位编号)=? order by rowid"), {sourceCode});
    if (persons.isEmpty()) return;
    // The unit's persons by identity, the lowest key first; persons added here join it, so a
    // person reported twice is matched the second time.
    QHash<PersonId, QString> targetPersons;
    for (const Row& r : m_db.query(QStringLiteral("select 序号, trim(姓名) as n, trim(出生年月) as b, "
                                                  "trim(工作时间) as w from dab where trim(单位编号)=? "
                                                  "order by 序号 desc"),
                                   {targetCode})) {
        if (r.isNull(QStringLiteral("n")) || r.isNull(QStringLiteral("b")) || r.isNull(QStringLiteral("w")))
            continue; // a NULL here equals no reported value, not even an empty one
        targetPersons.insert(
            {r.text(QStringLiteral("n")), r.text(QStringLiteral("b")), r.text(QStringLiteral("w"))},
            r.text(QStringLiteral("序号")).trimmed());
    }
    if (m_progress) m_progress->setRange(persons.size());
    int done = 0;
    for (const Row& person : persons) {
        mergePerson(person, targetCode, targetPersons);
        if (m_progress) m_progress->setValue(++done);
    }
}

void ReportMerge::mergePerson(const Row& person, const QString& targetCode,
                              QHash<PersonId, QString>& targetPersons) {
    const QString sourceKey = person.text(QStringLiteral("序号")).trimmed();
    const PersonId id{person.text(QStringLiteral("姓名")).trimmed(),
                      person.text(QStringLiteral("出生年月")).trimmed(),
                      person.text(QStringLiteral("工作时间")).trimmed()};
    const auto match = targetPersons.constFind(id);
    if (match == targetPersons.constEnd()) {
        const QString key = nextPersonKey();
        writeStaff(person, key, targetCode, QStringLiteral("1"), true);
        copyRecords(sourceKey, key, targetCode, true);
        targetPersons.insert(id, key);
        ++m_counts.added;
        return;
    }
    const QString key = *match;
    const QString reformSql =
        QStringLiteral("select * from gzbd where 序号=? and trim(变化原因)=? order by 执行年月, rowid");
    const RecordSet ours = m_db.query(reformSql, {key, kReform});
    if (ours.isEmpty()) {
        deleteRecords(key, false);
        writeStaff(person, key, targetCode, QStringLiteral("4"), false);
        copyRecords(sourceKey, key, targetCode, true);
        ++m_counts.noReform;
        return;
    }
    const RecordSet theirsRows = m_source.query(reformSql, {sourceKey, kReform});
    const Row* theirs = theirsRows.isEmpty() ? nullptr : &theirsRows.first();
    if (!theirs) {
        ++m_counts.unmarked;
        return;
    }
    bool differ = false;
    for (const QString& c : reformCompared()) {
        const QVariant a = ours.first().value(c), b = theirs->value(c);
        if (!a.isValid() || !b.isValid()) continue;
        if (a.toString().trimmed() != b.toString().trimmed()) differ = true;
    }
    if (differ) {
        deleteRecords(key, true);
        writeStaff(person, key, targetCode, QStringLiteral("3"), false);
        copyRecords(sourceKey, key, targetCode, false);
        ++m_counts.differ;
    } else {
        deleteRecords(key, false);
        writeStaff(person, key, targetCode, QStringLiteral("2"), false);
        copyRecords(sourceKey, key, targetCode, true);
        ++m_counts.equal;
    }
}

void ReportMerge::deleteRecords(const QString& key, bool keepReform) {
    for (const RecordTable& t : recordTables()) {
        if (keepReform && t.table == QLatin1String("gzbd"))
            m_db.exec(
                QStringLiteral("delete from gzbd where 序号=? and (变化原因 is null or trim(变化原因)<>?)"),
                {key, kReform});
        else
            m_db.exec(QStringLiteral("delete from %1 where 序号=?").arg(t.table), {key});
    }
}

void ReportMerge::writeStaff(const Row& person, const QString& key, const QString& targetCode,
                             const QString& mark, bool insert) {
    QStringList columns = staffUpdateColumns();
    QVariantList values;
    for (const QString& c : columns)
        values << person.value(c);
    columns << QStringLiteral("排序") << QStringLiteral("任低一职");
    values << key.toLongLong() << mark;
    if (insert) {
        for (const QString& c : staffIdentityColumns()) {
            columns << c;
            values << person.value(c);
        }
        columns << QStringLiteral("序号") << QStringLiteral("单位编号");
        values << key << targetCode;
        m_db.exec(QStringLiteral("insert into dab (%1) values (%2)")
                      .arg(columns.join(QLatin1Char(',')), placeholders(int(columns.size()))),
                  values);
    } else {
        m_db.exec(QStringLiteral("update dab set %1=? where 序号=?").arg(columns.join(QStringLiteral("=?,"))),
                  values << key);
    }
}

// Copies a person's rows of one table from the reported file straight into this database,
// value for value through the engine's own values: no conversion can change what is stored.
class ReportMerge::RowCopy {
  public:
    RowCopy(Db& from, Db& to, const RecordTable& t, bool withoutReform)
        : m_from(from.handle()), m_to(to.handle()) {
        QString select =
            QStringLiteral("select %1 from %2 where 序号=?").arg(t.columns.join(QLatin1Char(',')), t.table);
        if (withoutReform) select += QStringLiteral(" and (变化原因 is null or trim(变化原因)<>'2006套改')");
        select += QStringLiteral(" order by %1, rowid").arg(t.order);
        const QString insert =
            QStringLiteral("insert into %1 (序号,单位编号,%2) values (%3)")
                .arg(t.table, t.columns.join(QLatin1Char(',')), placeholders(int(t.columns.size()) + 2));
        m_columns = int(t.columns.size());
        m_select = prepare(m_from, select);
        m_insert = prepare(m_to, insert);
    }
    ~RowCopy() {
        sqlite3_finalize(m_select);
        sqlite3_finalize(m_insert);
    }
    RowCopy(const RowCopy&) = delete;
    RowCopy& operator=(const RowCopy&) = delete;

    void copy(const QString& sourceKey, const QString& key, const QString& unitCode) {
        const QByteArray from = sourceKey.toUtf8(), k = key.toUtf8(), unit = unitCode.toUtf8();
        sqlite3_reset(m_select);
        sqlite3_bind_text(m_select, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(m_select)) == SQLITE_ROW) {
            sqlite3_reset(m_insert);
            sqlite3_bind_text(m_insert, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_insert, 2, unit.constData(), int(unit.size()), SQLITE_TRANSIENT);
            for (int c = 0; c < m_columns; ++c)
                sqlite3_bind_value(m_insert, c + 3, sqlite3_column_value(m_select, c));
            if (sqlite3_step(m_insert) != SQLITE_DONE) fail(m_to, m_insert);
        }
        if (rc != SQLITE_DONE) fail(m_from, m_select);
        sqlite3_reset(m_select);
        sqlite3_reset(m_insert);
    }

  private:
    static sqlite3_stmt* prepare(sqlite3* db, const QString& sql) {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            fail(db, st);
        return st;
    }
    [[noreturn]] static void fail(sqlite3* db, sqlite3_stmt* st) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        const int code = sqlite3_errcode(db), extended = sqlite3_extended_errcode(db);
        if (st) sqlite3_reset(st);
        const bool column =
            msg.startsWith(QLatin1String("no such column")) || msg.contains(QLatin1String("has no column"));
        throw DbError(column ? DbError::Kind::MissingColumn : DbError::Kind::Other, msg, code, extended);
    }

    sqlite3* m_from;
    sqlite3* m_to;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    int m_columns = 0;
};

void ReportMerge::prepareCopies() {
    m_copies.clear();
    for (const RecordTable& t : recordTables())
        m_copies.push_back(std::make_unique<RowCopy>(m_source, m_db, t, false));
    m_reformlessCopy = std::make_unique<RowCopy>(m_source, m_db, recordTables().back(), true);
}

void ReportMerge::releaseCopies() {
    m_copies.clear();
    m_reformlessCopy.reset();
}

void ReportMerge::copyRecords(const QString& sourceKey, const QString& key, const QString& targetCode,
                              bool withReform) {
    for (size_t i = 0; i + 1 < m_copies.size(); ++i)
        m_copies[i]->copy(sourceKey, key, targetCode);
    (withReform ? m_copies.back() : m_reformlessCopy)->copy(sourceKey, key, targetCode);
}

ReportMerge::~ReportMerge() = default;

} // namespace kav::exchange
