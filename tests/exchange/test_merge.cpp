// Merge of a reported database file: units matched by name level by level, persons by name,
// birth and start of work, the data-check marks, and a merge that is refused or fails leaving
// this database as it was and the reported file unread-into.
#include "ReportMerge.h"
#include "Schema.h"
#include "TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <functional>

using namespace kav;
using namespace kav::exchange;
using namespace kav::test;

namespace {

// SHA-256 of the whole file. A file that cannot be opened gives an empty array, so two unreadable
// files compare equal.
QByteArray fileDigest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Everything the merge may write, as one text.
QString Contents(Db& db) {
    // Walks the six tables in rowid order and writes each row as `table|value|...`. NULL is
    // written as <null> so that it never equals an empty text.
    QString out;
    for (const char* table : {"dwmc", "dab", "xlb", "khb", "jlb", "gzbd"}) {
        for (const Row& r : db.query(QString("select * from %1 order by rowid").arg(table))) {
            out += table;
            for (int i = 0; i < r.size(); ++i)
                out += '|' + (r.at(i).isValid() ? r.at(i).toString() : "<null>");
            out += '\n';
        }
    }
    return out;
}

// Drops a column the way the database engine of this build allows: the table is rebuilt
// without it (an older installation's file lacks such columns).
void DropColumn(Db& db, const QString& table, const QString& column) {
    QStringList keep;
    for (const Row& r : db.query(QString("pragma table_info(%1)").arg(table)))
        if (r.text("name") != column) keep << r.text("name");
    // create table … as select copies only the columns and their data, not the table's
    // constraints, defaults or indexes. The copy then takes the old table's name.
    db.exec(QString("create table old_%1 as select %2 from %1").arg(table, keep.join(',')));
    db.exec(QString("drop table %1").arg(table));
    db.exec(QString("alter table old_%1 rename to %1").arg(table));
}

// The five amounts of the 2006 reform salary row, all held as text.
struct Reform {
    QString level, step, postWage, gradeWage, total;
};

// A person with one record of each kind and, when given, the 2006 reform row.
void AddPerson(Db& db, const QString& key, const QString& unitCode, const QString& unitName,
               const QVariant& name, const QString& education, const std::optional<Reform>& reform,
               const QVariant& born = "1970.01", const QVariant& started = "1990.07") {
    // The dab row is written directly, with 工资 set to 1200 for 本科 and 900 otherwise. The merge
    // tests read this back to see which side's value was kept.
    InsertRow(db, "dab",
              {{"序号", key},
               {"姓名", name},
               {"性别", "男"},
               {"出生年月", born},
               {"工作时间", started},
               {"单位编号", unitCode},
               {"所属单位", unitName},
               {"工资", education == "本科" ? "1200" : "900"},
               {"职务类别", "公务员"}});
    PersonBuilder b(db, key);
    b.unit(unitCode, unitName).education("1990.07", education).appraisal("2005", "称职");
    b.career("1990.07", "参加工作", "公务员", "科员");
    if (reform)
        b.salary("2006.07", "2006套改",
                 {{"级别", reform->level},
                  {"档次", reform->step},
                  {"岗位工资", reform->postWage},
                  {"薪级工资", reform->gradeWage},
                  {"合计", reform->total}});
    // Every person also gets a 正常晋升 row, 1600 for 本科 and 1100 otherwise, whether or not a reform
    // row was given.
    b.salary("2007.10", "正常晋升", {{"合计", education == "本科" ? "1600" : "1100"}});
}

const Reform kReform{"10", "3", "1000", "500", "1500"};

// A reported file: 测试局 (一) > 办公室 (二) > 档案室 (三) > 小组 (四).
struct Reported {
    // Creates the file under `key` in its own temporary folder. When `fill` is given it replaces
    // the default four units, one at each level.
    explicit Reported(const QString& key = kTestKey, const std::function<void(Db&)>& fill = {}) {
        path = QDir(dir.path()).filePath("jbk.mdb");
        Db db;
        db.create(path, key);
        db.execScript(SchemaScript());
        db.execScript(IndexScript());
        if (fill) {
            fill(db);
        } else {
            AddUnit(db, "7", "测试局");
            AddUnit(db, "8", "办公室", "二", "测试局");
            AddUnit(db, "9", "档案室", "三", "办公室");
            AddUnit(db, "10", "小组", "四", "档案室");
        }
        // Closed here so that the merge opens the file itself.
        db.close();
    }
    // Reopens the file with kTestKey, not with the key it was created under, applies the change
    // and closes it again.
    void with(const std::function<void(Db&)>& change) {
        Db db;
        db.open(path, kTestKey);
        change(db);
        db.close();
    }
    // Removed, together with the file inside it, when the Reported is destroyed.
    QTemporaryDir dir;
    QString path;
};

// Records every range and value the merge reports, in order.
class RecordingProgress : public ProgressSink {
  public:
    void setRange(int maximum) override { ranges << maximum; }
    void setValue(int value) override { values << value; }
    QList<int> ranges, values;
};

struct Office {
    // The live database starts with one top unit, 1 测试局. A reported file's top unit must match it
    // by name.
    Office() { AddUnit(live.db(), "1", "测试局"); }
    bool merge(const QString& path, const QString& unit = "测试局") {
        notifier.clear();
        // A new merge object is built for each call, and its counts are copied out after the run.
        ReportMerge m(live.db(), live.path(), kTestKey, notifier, &progress);
        const bool ok = m.run(path, unit);
        counts = m.counts();
        return ok;
    }
    QString mark(const QString& key) {
        // The data-check mark the merge writes into 任低一职.
        return live->scalar("select 任低一职 from dab where 序号=?", {key}).toString();
    }
    QString value(const QString& sql, const QVariantList& args = {}) {
        return live->scalar(sql, args).toString();
    }

    TempDb live;
    RecordingNotifier notifier;
    RecordingProgress progress;
    MergeCounts counts;
};

} // namespace

TEST(Merge, AddsUnitsAndPersonsThenMatchesThemTheSecondTime) {
    Office o;
    // A retiree holds the highest key: new persons follow it.
    InsertRow(o.live.db(), "txb", {{"序号", "00010"}, {"姓名", "退休的人"}, {"单位编号", "1"}});
    Reported r;
    r.with([](Db& db) {
        AddPerson(db, "00005", "7", "测试局", "甲", "本科", kReform);
        AddPerson(db, "00006", "8", "办公室", "乙", "本科", kReform);
        AddPerson(db, "00007", "9", "档案室", "丙", "本科", std::nullopt);
        AddPerson(db, "00008", "10", "小组", "丁", "本科", kReform);
    });
    const QByteArray reportedBefore = fileDigest(r.path);

    ASSERT_TRUE(o.merge(r.path)) << o.notifier.texts().join('|').toStdString();
    EXPECT_EQ(o.notifier.texts(), QStringList{"数据导入完毕，请注意数据验证标记！"});
    // 丁 belongs to the level 四 unit, which is not merged, so only three persons are added. 办公室 and
    // 档案室 are created as units 2 and 3.
    EXPECT_EQ(o.counts.added, 3);
    EXPECT_EQ(o.counts.unitsCreated, 2);
    EXPECT_EQ(o.value("select 编号||层次||上级单位 from dwmc where 单位名称='办公室'"), "2二测试局");
    EXPECT_EQ(o.value("select 编号||层次||上级单位 from dwmc where 单位名称='档案室'"), "3三办公室");
    EXPECT_EQ(o.value("select count(*) from dwmc where 单位名称='小组'"), "0") << "level 四 is not merged";
    // Added persons carry mark 1. Each takes the code and name of the unit created here for them.
    EXPECT_EQ(o.value("select group_concat(序号||姓名||单位编号||所属单位||排序||任低一职, ',') from "
                      "(select * from dab order by 序号)"),
              "00011甲1测试局111,00012乙2办公室121,00013丙3档案室131");
    for (const char* table : {"xlb", "khb", "jlb"})
        EXPECT_EQ(o.value(QString("select count(*) from %1 where 序号='00012' and 单位编号='2'").arg(table)),
                  "1")
            << table;
    // 乙 has both the reform row and the 正常晋升 row, and both move to unit 2.
    EXPECT_EQ(o.value("select count(*) from gzbd where 序号='00012' and 单位编号='2'"), "2");
    EXPECT_EQ(o.value("select 合计 from gzbd where 序号='00011' and 变化原因='2006套改'"), "1500");
    EXPECT_EQ(o.progress.ranges, (QList<int>{1, 1, 1}));
    EXPECT_EQ(fileDigest(r.path), reportedBefore) << "the reported file is only read";

    // A second merge of the same file must match every person and add no person, unit or salary
    // row.
    SCOPED_TRACE("the same file again");
    const QString before = o.value("select count(*) from dab") + o.value("select count(*) from gzbd");
    ASSERT_TRUE(o.merge(r.path));
    EXPECT_EQ(o.counts.added, 0);
    EXPECT_EQ(o.counts.unitsCreated, 0);
    EXPECT_EQ(o.value("select count(*) from dab") + o.value("select count(*) from gzbd"), before);
    EXPECT_EQ(o.mark("00011"), "2");
    EXPECT_EQ(o.mark("00012"), "2");
    // 丙 has no reform row on either side and is marked 4. The other two, whose reform rows are
    // equal, are marked 2.
    EXPECT_EQ(o.mark("00013"), "4");
}

// The reported units come in with 排序 as the reported file holds it, an empty one too: the
// merge leaves the file for the full upgrade of the next start, which gives them their order.
TEST(Merge, LeavesTheFileForTheFullUpgradeThatOrdersTheUnitsThatCameIn) {
    Office o;
    // The upgrade is run first so that the check below starts from a file that needs no full
    // upgrade.
    RunStartupUpgrade(o.live.db());
    ASSERT_FALSE(FullUpgradeNeeded(o.live.db()));
    Reported r;
    r.with([](Db& db) {
        // Every unit in the reported file gets a NULL 排序.
        db.exec("update dwmc set 排序=null");
        AddPerson(db, "00006", "8", "办公室", "乙", "本科", kReform);
    });
    ASSERT_TRUE(o.merge(r.path)) << o.notifier.texts().join('|').toStdString();
    EXPECT_EQ(o.value("select ifnull(排序, '<null>') from dwmc where 单位名称='办公室'"), "<null>");
    EXPECT_TRUE(FullUpgradeNeeded(o.live.db()));
    RunStartupUpgrade(o.live.db());
    // The next full upgrade orders the unit that came in, and then no full upgrade is needed any
    // more.
    EXPECT_EQ(o.value("select 排序 from dwmc where 单位名称='办公室'"), "2");
    EXPECT_FALSE(FullUpgradeNeeded(o.live.db()));
}

TEST(Merge, MarksHowTheReformRecordsCompare) {
    struct Case {
        const char* what;
        std::optional<Reform> ours, theirs;
        QString mark;        // the data-check mark afterwards; "-" when none was written
        QString reformTotal; // 合计 of the reform row kept here
        QString education;   // whose other records are kept
    };
    // Same amounts, but the post wage is written with two decimals.
    Reform formatted = kReform;
    formatted.postWage = "1000.00";
    Reform withNull = kReform;
    // Written as an empty text here, then turned into NULL inside the reported file.
    withNull.gradeWage = QString(); // stored NULL below
    const std::vector<Case> cases = {
        {"both equal", kReform, kReform, "2", "1500", "本科"},
        {"an amount with two decimals against the same without", kReform, formatted, "3", "1500", "本科"},
        {"a NULL never differs", kReform, withNull, "2", "1500", "本科"},
        {"no reform record here", std::nullopt, kReform, "4", "1500", "本科"},
        {"none reported", kReform, std::nullopt, "-", "1500", "大专"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Office o;
        AddPerson(o.live.db(), "00001", "1", "测试局", "张三", "大专", c.ours);
        // Sex and ID number differ from the reported person's. They must stay as they are after
        // the match.
        o.live->exec("update dab set 性别='女', 身份证号='110' where 序号='00001'");
        Reported r;
        r.with([&](Db& db) {
            // The reported name carries spaces on both sides yet matches 张三, since only one person
            // remains after the merge.
            AddPerson(db, "00042", "7", "测试局", " 张三 ", "本科", c.theirs);
            // Lowers the reported total only in the case with decimals, so keeping 1500 shows that
            // the reform row here is kept when the rows differ.
            db.exec("update gzbd set 合计='1499' where 变化原因='2006套改' and 岗位工资='1000.00'");
            db.exec("update gzbd set 薪级工资=NULL where 薪级工资=''");
        });
        ASSERT_TRUE(o.merge(r.path)) << o.notifier.texts().join('|').toStdString();
        EXPECT_EQ(o.value("select count(*) from dab"), "1");
        // A NULL mark shows as "-", which is the case where no reform row was reported.
        EXPECT_EQ(o.live->scalar("select 任低一职 from dab").isValid() ? o.mark("00001") : QString("-"),
                  c.mark);
        EXPECT_EQ(o.value("select 合计 from gzbd where 序号='00001' and 变化原因='2006套改'"), c.reformTotal);
        // The reported education (本科) replaces ours unless no reform row was reported, in which
        // case our 大专 stays.
        EXPECT_EQ(o.value("select group_concat(学历) from xlb where 序号='00001'"), c.education);
        EXPECT_EQ(o.value("select count(*) from gzbd where 序号='00001' and 变化原因='正常晋升'"), "1");
        // 工资 likewise comes from the reported person except in the case with no reported reform
        // row.
        EXPECT_EQ(o.value("select 工资 from dab"), c.mark == "-" ? "900" : "1200");
        // What the merge never takes over from a matched person.
        EXPECT_EQ(o.value("select 姓名||性别||身份证号||所属单位 from dab"), "张三女110测试局");
    }
}

TEST(Merge, MatchesTheFirstOfEqualPersonsAndNoNullIdentity) {
    Office o;
    AddPerson(o.live.db(), "00003", "1", "测试局", "李四", "大专", kReform);
    // Two equal 李四 rows. 00002 is written after 00003 but has the lower key, and it is the one
    // matched.
    AddPerson(o.live.db(), "00002", "1", "测试局", "李四", "大专", kReform);
    // One person with a NULL name and one with an empty name.
    AddPerson(o.live.db(), "00004", "1", "测试局", QVariant(), "大专", kReform);
    AddPerson(o.live.db(), "00005", "1", "测试局", "", "大专", kReform);
    Reported r;
    r.with([](Db& db) {
        AddPerson(db, "00001", "7", "测试局", "李四", "本科", kReform);
        AddPerson(db, "00002", "7", "测试局", QVariant(), "本科", kReform);
    });
    ASSERT_TRUE(o.merge(r.path));
    EXPECT_EQ(o.mark("00002"), "2");
    EXPECT_EQ(o.mark("00003"), "");
    EXPECT_EQ(o.mark("00004"), "") << "a NULL name here matches nothing";
    // Nothing is added: the reported 李四 matched 00002, and the reported NULL name matched the
    // empty one.
    EXPECT_EQ(o.mark("00005"), "2") << "a NULL name reported is looked up as the empty text";
    EXPECT_EQ(o.value("select count(*) from dab"), "4");
}

TEST(Merge, RefusesOrFailsWithoutChangingAnything) {
    struct Case {
        const char* what;
        // Returns the path to merge, after changing either side if the case needs it.
        std::function<QString(Office&, Reported&)> prepare; // the path to merge
        QString text;
        QString details;
    };
    const std::vector<Case> cases = {
        {"another key",
         [](Office&, Reported& r) {
             const QString p = QDir(r.dir.path()).filePath("key-jbk.mdb");
             Db db;
             db.create(p, "别的密码");
             db.execScript(SchemaScript());
             return p;
         },
         "上报的数据文件打不开：", ""},
        {"junk",
         [](Office&, Reported& r) {
             const QString p = QDir(r.dir.path()).filePath("junk-jbk.mdb");
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(8192, 'j'));
             return p;
         },
         "上报的数据文件打不开：", ""},
        {"a missing table",
         [](Office&, Reported& r) {
             r.with([](Db& db) { db.exec("drop table gzbd"); });
             return r.path;
         },
         "上报的数据文件打不开：", ""},
        {"damaged inside",
         [](Office&, Reported& r) {
             // Damages the file 3 KiB in.
             DamageInside(r.path, 3 * 1024);
             return r.path;
         },
         "上报的数据文件打不开：文件 ", ""},
        {"a person key that two persons hold",
         [](Office&, Reported& r) {
             r.with([](Db& db) {
                 // These add to the 甲 and 乙 already in the file. "00006 " with a trailing space
                 // counts as the same key as "00006", so two keys are shared, by 2 and 3 persons.
                 AddPerson(db, "00005", "8", "办公室", "丙", "大专", kReform, "1995.03", "2016.07");
                 AddPerson(db, "00006 ", "7", "测试局", "丁", "大专", kReform);
                 AddPerson(db, "00006", "9", "档案室", "戊", "大专", std::nullopt);
             });
             return r.path;
         },
         "上报文件中有几个人的人员编号相同，不能导入：00005、00006。", "00005：甲、丙\n00006：乙、丁、戊"},
        {"a missing column",
         [](Office&, Reported& r) {
             r.with([](Db& db) { DropColumn(db, "khb", "考核结果"); });
             return r.path;
         },
         "上报数据有问题,请检查!", "上报文件缺少：khb.考核结果"},
        {"this database itself", [](Office& o, Reported&) { return o.live.path(); },
         "所选文件就是正在使用的数据库文件，不能导入！", ""},
        {"no unit at all",
         [](Office&, Reported& r) {
             r.with([](Db& db) { db.exec("delete from dwmc"); });
             return r.path;
         },
         "上报的数据文件中没有任何单位信息！", ""},
        {"another top unit",
         [](Office&, Reported& r) {
             r.with([](Db& db) { db.exec("update dwmc set 单位名称='别的局' where 层次='一'"); });
             return r.path;
         },
         "一级单位名称不匹配！你上报的单位名称是：别的局", ""},
        {"the top unit unknown here",
         [](Office& o, Reported& r) {
             o.live->exec("update dwmc set 单位名称='改名的局'");
             return r.path;
         },
         "一级单位名称不匹配！你导入的单位名称是：测试局", ""},
        {"a created unit would repeat a name",
         [](Office& o, Reported& r) {
             AddUnit(o.live.db(), "5", "档案室", "二", "别的局");
             return r.path;
         },
         "单位名称重复！", "档案室"},
        {"a statement failing half-way",
         [](Office& o, Reported& r) {
             // Aborts any jlb insert whose reason is 强制失败. The reported person below carries such
             // a career row, so the merge fails after it has started writing.
             o.live->exec("create trigger stop_it before insert on jlb when new.变化原因='强制失败' "
                          "begin select raise(abort, 'forced'); end");
             r.with([](Db& db) {
                 PersonBuilder(db, "00009").unit("8", "办公室").name("戊").save();
                 PersonBuilder(db, "00009")
                     .unit("8", "办公室")
                     .career("2001.01", "强制失败", "公务员", "科员");
             });
             return r.path;
         },
         "导入上报数据时出错，没有导入任何数据。", ""},
        {"the disk full half-way",
         [](Office& o, Reported& r) {
             // No page beyond those the file has now: the first new one fails as on a full disk.
             o.live->exec(QStringLiteral("pragma max_page_count=%1")
                              .arg(o.live->scalar("pragma page_count").toLongLong()));
             r.with([](Db& db) {
                 // Enough persons that the live file must grow past the page limit set above.
                 for (int i = 10; i < 400; ++i)
                     PersonBuilder(db, QString::number(i).rightJustified(5, '0'))
                         .unit("8", "办公室")
                         .name(QString("某人%1").arg(i))
                         .save();
             });
             return r.path;
         },
         "导入上报数据时出错，没有导入任何数据。\n数据库出错：磁盘已满。请腾出磁盘空间后再试。\n（详细信息：",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Office o;
        Reported r;
        r.with([](Db& db) {
            AddPerson(db, "00005", "7", "测试局", "甲", "本科", kReform);
            AddPerson(db, "00006", "9", "档案室", "乙", "本科", kReform);
        });
        AddPerson(o.live.db(), "00001", "1", "测试局", "甲", "大专", kReform);
        // Brings the live file fully up to date, so the check below can show that a failed merge
        // does not leave it needing a full upgrade.
        RunStartupUpgrade(o.live.db());
        const QString file = c.prepare(o, r);
        // Taken after prepare, so changes a case makes to this database count as the state to
        // keep.
        const QString before = Contents(o.live.db());
        const QByteArray reportedBefore = fileDigest(file);
        EXPECT_FALSE(o.merge(file));
        ASSERT_EQ(o.notifier.entries.size(), 1);
        EXPECT_TRUE(o.notifier.entries[0].text.startsWith(c.text))
            << o.notifier.entries[0].text.toStdString();
        if (!c.details.isEmpty()) {
            EXPECT_EQ(o.notifier.entries[0].details, c.details);
        }
        EXPECT_EQ(o.notifier.entries[0].title, "提示信息");
        EXPECT_EQ(Contents(o.live.db()), before);
        // No transaction is left open after a refusal or a failure.
        EXPECT_EQ(o.live->transactionDepth(), 0);
        EXPECT_FALSE(FullUpgradeNeeded(o.live.db())) << "the file stays brought up to date";
        // The reported file is never written to, even when the merge fails.
        EXPECT_EQ(fileDigest(file), reportedBefore);
    }
}
