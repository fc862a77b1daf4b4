/*
 * Builds the test databases and their rows: TempDb creates a database file in its temporary
 * folder, then runs the schema, index and (optionally) standards scripts. InsertRow turns (column,
 * value) pairs into one parameterised insert, which AddUnit and every PersonBuilder method use.
 * PersonBuilder inserts each record row at the moment it is called, but the staff row only in
 * save(), so a record carries whatever unit() set before that call. The remaining helpers damage a
 * file in place and read a person's salary rows back in a fixed order.
 */
#include "TestDb.h"

#include "SalaryRows.h"
#include "Schema.h"

#include <QDir>
#include <QFile>

namespace kav::test {

TempDb::TempDb(bool withStandards) {
    make(withStandards);
}

// m_dir is built from folderTemplate(), which throws when the shared folder is not valid, so
// make() never lays a database where the other login cannot reach it.
TempDb::TempDb(const SharedTempDir& within, bool withStandards) : m_dir(within.folderTemplate()) {
    make(withStandards);
}

// The schema goes in first, then the indexes on its tables, then the standards rows that fill
// them.
void TempDb::make(bool withStandards) {
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("jbk.mdb"));
    m_db.create(m_path, kTestKey);
    m_db.execScript(SchemaScript());
    m_db.execScript(IndexScript());
    if (withStandards) {
        QFile f(QStringLiteral(":/kavlor/standards.sql"));
        // A missing resource throws, so a test that asked for standards never runs against a
        // database without them.
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("standards.sql missing");
        m_db.execScript(QString::fromUtf8(f.readAll()));
    }
}

// Table and column names go into the SQL text as given; each value is bound by position to one
// "?". For example, table t with {{"a",1},{"b",2}} gives "insert into t (a,b) values (?,?)" bound
// to [1,2].
void InsertRow(Db& db, const QString& table, const Fields& fields) {
    QStringList cols, marks;
    QVariantList values;
    for (const auto& [c, v] : fields) {
        cols << c;
        marks << QStringLiteral("?");
        values << v;
    }
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(','), marks.join(',')),
            values);
}

void AddUnit(Db& db, const QString& code, const QString& name, const QString& level, const QString& parent,
             const QString& kind) {
    // 排序 takes code.toInt(): "12" sorts as 12, and a code that is not a number gives 0.
    InsertRow(db, "dwmc",
              {{"编号", code},
               {"单位名称", name},
               {"层次", level},
               {"上级单位", parent},
               {"单位性质", kind},
               {"排序", code.toInt()},
               {"转正高定", "0"}});
}

// Each insert into the table runs a recursive count up to 100000 whose result is thrown away. The
// trigger is named slow_<table>, so there is one per table.
void MakeInsertsSlow(Db& db, const QString& table) {
    db.exec(QStringLiteral("create trigger slow_%1 after insert on %1 begin select count(*) from (with "
                           "recursive n(i) as (select 1 union all select i+1 from n where i<100000) "
                           "select i from n); end")
                .arg(table));
}

PersonBuilder::PersonBuilder(Db& db, const QString& key) : m_db(db), m_key(key) {
    // These are defaults; later setters overwrite a column through setField, so the staff row
    // never holds it twice.
    m_staff = {{"序号", key}, {"姓名", "张三"}, {"性别", "男"}, {"出生年月", "1970.01"}};
}

// Replaces the value of a column already present, keeping its position, and appends it otherwise.
// Because of this, an insert never names the same column twice.
static void setField(Fields& f, const QString& c, const QVariant& v) {
    for (auto& p : f)
        if (p.first == c) {
            p.second = v;
            return;
        }
    f.append({c, v});
}

// Only records added after this call, and the staff row written by save(), carry this unit;
// records added earlier keep the default "1".
PersonBuilder& PersonBuilder::unit(const QString& code, const QString& name) {
    m_unitCode = code;
    m_unitName = name;
    return *this;
}
PersonBuilder& PersonBuilder::name(const QString& n) {
    setField(m_staff, "姓名", n);
    return *this;
}
PersonBuilder& PersonBuilder::born(const QString& m) {
    setField(m_staff, "出生年月", m);
    return *this;
}
PersonBuilder& PersonBuilder::started(const QString& m) {
    setField(m_staff, "工作时间", m);
    return *this;
}
PersonBuilder& PersonBuilder::category(const QString& c, const QString& post) {
    setField(m_staff, "职务类别", c);
    setField(m_staff, "职务", post);
    return *this;
}
PersonBuilder& PersonBuilder::staff(const Fields& extra) {
    for (const auto& [c, v] : extra)
        setField(m_staff, c, v);
    return *this;
}
PersonBuilder& PersonBuilder::education(const QString& month, const QString& level, const QString& years,
                                        const QString& counts) {
    InsertRow(m_db, "xlb",
              {{"序号", m_key},
               {"毕业年月", month},
               {"学历", level},
               {"学制", years},
               {"套改学年", counts},
               {"所属单位", m_unitName},
               {"单位编号", m_unitCode}});
    return *this;
}
PersonBuilder& PersonBuilder::appraisal(const QString& year, const QString& result) {
    InsertRow(m_db, "khb",
              {{"序号", m_key},
               {"考核年度", year},
               {"考核结果", result},
               {"所属单位", m_unitName},
               {"单位编号", m_unitCode}});
    return *this;
}
PersonBuilder& PersonBuilder::career(const QString& month, const QString& reason, const QString& category,
                                     const QString& post, const Fields& extra) {
    // These defaults are filled first, then `extra` overrides them by column. For example,
    // {"岗位等级","x"} replaces the empty value in place.
    Fields f = {{"序号", m_key},          {"变化年月", month}, {"变化原因", reason},
                {"职务类别", category},   {"职务", post},      {"岗位等级", ""},
                {"非领导", "否"},         {"特殊岗位", "否"},  {"单位编号", m_unitCode},
                {"所属单位", m_unitName}, {"处理", "否"}};
    for (const auto& [c, v] : extra)
        setField(f, c, v);
    InsertRow(m_db, "jlb", f);
    return *this;
}
PersonBuilder& PersonBuilder::salary(const QString& month, const QString& reason, const Fields& fields) {
    Fields f = {{"序号", m_key},
                {"单位编号", m_unitCode},
                {"所属单位", m_unitName},
                {"变化原因", reason},
                {"执行年月", month}};
    for (const auto& [c, v] : fields)
        setField(f, c, v);
    InsertRow(m_db, "gzbd", f);
    return *this;
}
QString PersonBuilder::save() {
    // m_saved makes a repeated save() return the key without inserting the staff row a second
    // time.
    if (!m_saved) {
        Fields f = m_staff;
        setField(f, "单位编号", m_unitCode);
        setField(f, "所属单位", m_unitName);
        InsertRow(m_db, "dab", f);
        m_saved = true;
    }
    return m_key;
}

void DamageInside(const QString& path, int bytes) {
    QFile f(path);
    // The file must hold at least four times `bytes`, so the overwritten run sits well inside it.
    if (!f.open(QIODevice::ReadWrite) || f.size() < 4 * bytes) throw std::runtime_error("no file to damage");
    // For example, a file of 8192 bytes with bytes=512 gets a fixed filler byte written over
    // offsets 4096 to 4607.
    f.seek(f.size() / 2);
    f.write(QByteArray(bytes, '\x5a'));
}

RecordSet SalaryRowsInOrder(Db& db, const QString& personKey) {
    // The ordering clause comes from SalaryRows itself, so this helper lists the rows in the same
    // order the program uses.
    return db.query(QStringLiteral("select * from gzbd where 序号=? order by ") +
                        records::SalaryRows::OldestFirstOrder(),
                    {personKey});
}

std::vector<std::string> SalaryRowTexts(Db& db, const QString& personKey, const QStringList& columns) {
    std::vector<std::string> out;
    for (const Row& r : SalaryRowsInOrder(db, personKey)) {
        QStringList cells;
        for (const QString& c : columns)
            cells << r.text(c);
        // Each row becomes one string; with columns {"a","b"} and cells "x" and "", the result is
        // "x|".
        out.push_back(cells.join(u'|').toStdString());
    }
    return out;
}

} // namespace kav::test
