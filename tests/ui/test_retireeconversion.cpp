// Converting a serving person into a retiree, and deleting a person with all records.
#include "RetireeConversion.h"
#include "TestDb.h"

using namespace kav;
using namespace kav::test;

namespace {

// Counts the rows of the given table whose 序号 equals the key; the table name is spliced into the
// SQL text with arg, while the key is passed as a bound parameter.
int Count(Db& db, const QString& table, const QString& key) {
    return db.scalar(QStringLiteral("select count(*) from %1 where 序号 = ?").arg(table), {key}).toInt();
}

} // namespace

TEST(AddRetireeFromStaff, CopiesTheStaffRowIntoTheRetirees) {
    TempDb t;
    PersonBuilder(t.db(), "00007")
        .unit("3", "水利局")
        .name("赵六")
        .born("1964.05")
        .started("1983.08")
        .category("事业专技", "中级")
        .staff({{"性别", "女"}, {"工资", "2345.5"}, {"津贴", "800"}, {"合计", "3145.5"}})
        .save();
    // The fixed clock sets the retirement date, so 2024-07-01 must come out as the text "2024.07"
    // in 离退时间.
    const FixedClock clock(QDate(2024, 7, 1));
    AddRetireeFromStaff(t.db(), clock, "00007");
    const RecordSet rs = t->query("select * from txb where 序号 = '00007'");
    ASSERT_EQ(rs.size(), 1);
    const Row& r = rs.first();
    // The staff 工资 2345.5 is copied into 离退前工资, while 离退津贴, 工资 and 合计 come out empty; the loop
    // also checks that they are empty strings and not NULL.
    const QList<QPair<QString, QString>> expected = {
        {"单位编号", "3"},
        {"所属单位", "水利局"},
        {"姓名", "赵六"},
        {"性别", "女"},
        {"出生年月", "1964.05"},
        {"工作时间", "1983.08"},
        {"职务类别", "事业专技"},
        {"职务", "中级"},
        {"离退前工资", "2345.5"},
        {"离退津贴", ""},
        {"工资", ""},
        {"合计", ""},
        {"离退类别", "退休"},
        {"离退时间", "2024.07"},
    };
    for (const auto& [col, value] : expected) {
        EXPECT_EQ(r.text(col), value) << col.toStdString();
        EXPECT_FALSE(r.isNull(col)) << col.toStdString();
    }
    // It deletes nothing itself.
    EXPECT_EQ(Count(t.db(), "dab", "00007"), 1);
}

TEST(AddRetireeFromStaff, UnknownKeyFails) {
    TempDb t;
    const FixedClock clock(QDate(2024, 7, 1));
    // An unknown key must throw DbError and leave txb without any row.
    EXPECT_THROW(AddRetireeFromStaff(t.db(), clock, "99999"), DbError);
    EXPECT_EQ(t->scalar("select count(*) from txb").toInt(), 0);
}

TEST(ConvertStaffToRetiree, OneTransactionByKeyOnly) {
    TempDb t;
    PersonBuilder(t.db(), "00001").unit("1", "甲").name("甲一").education("1990.07", "本科").save();
    PersonBuilder(t.db(), "00002").unit("2", "乙").name("乙二").save();
    const FixedClock clock(QDate(2024, 1, 31));
    // Only 00001 is converted: its dab row goes, one txb row appears and its xlb record stays,
    // while 00002 is left alone; 2024-01-31 gives "2024.01".
    ConvertStaffToRetiree(t.db(), clock, "00001");
    EXPECT_EQ(Count(t.db(), "dab", "00001"), 0);
    EXPECT_EQ(Count(t.db(), "txb", "00001"), 1);
    EXPECT_EQ(Count(t.db(), "xlb", "00001"), 1);
    EXPECT_EQ(Count(t.db(), "dab", "00002"), 1);
    EXPECT_EQ(t->scalar("select 离退时间 from txb").toString(), "2024.01");
}

TEST(ConvertStaffToRetiree, FailureOnEitherStepChangesNothing) {
    struct Case {
        const char* name;
        const char* trigger;
    };
    // Each trigger makes one step abort, either the insert into txb or the delete from dab, so the
    // test can show that a failure in either step undoes both.
    const Case cases[] = {
        {"insert fails", "create trigger f before insert on txb begin select raise(abort, 'no'); end"},
        {"delete fails", "create trigger f before delete on dab begin select raise(abort, 'no'); end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own TempDb, so the trigger from the previous case cannot affect it.
        TempDb t;
        PersonBuilder(t.db(), "00001").unit("1", "甲").name("甲一").save();
        t->exec(c.trigger);
        const FixedClock clock(QDate(2024, 1, 31));
        EXPECT_THROW(ConvertStaffToRetiree(t.db(), clock, "00001"), DbError);
        EXPECT_EQ(Count(t.db(), "dab", "00001"), 1);
        EXPECT_EQ(Count(t.db(), "txb", "00001"), 0);
        EXPECT_EQ(t->transactionDepth(), 0);
    }
}

TEST(DeletePersonRecords, RemovesEveryRecordOfTheKeyOnly) {
    TempDb t;
    for (const char* key : {"00001", "00002"})
        PersonBuilder(t.db(), key)
            .unit("1", "甲")
            .name("某")
            .education("1990.07", "本科")
            .appraisal("2020", "称职")
            .career("1990.07", "新参加工作", "公务员", "科员")
            .salary("2006.07", "2006套改", {{"合计", "1"}})
            .save();
    DeletePersonRecords(t.db(), "00001");
    // Each person has exactly one row in each of the five tables, so 00002 keeping one row in
    // every table shows the deletion matched only 00001.
    for (const char* table : {"dab", "jlb", "xlb", "khb", "gzbd"}) {
        EXPECT_EQ(Count(t.db(), table, "00001"), 0) << table;
        EXPECT_EQ(Count(t.db(), table, "00002"), 1) << table;
    }
}
