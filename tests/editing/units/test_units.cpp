// Keeping the units headless: the parent a new unit gets, renames with every copy of the name,
// deletes that keep retirees, sibling order, the data-check marks, and actions that fail half
// way leaving nothing behind.

#include "TestDb.h"
#include "UnitMaintenance.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kav;
using namespace kav::test;
using namespace kav::units;
using kav::records::UnitRow;

namespace {

// Tests unit maintenance against a temporary database, through UnitMaintenance and the free
// functions for parents, offered levels, sibling order and check marks. Typed fills every field a
// save checks, so each case varies only what it tests. Snapshot turns the whole content of every
// table a unit action may touch into text, so refused or failed actions are compared against the
// state before them. The Units fixture builds its unit tree and staff in SetUp and constructs its
// UnitMaintenance on that same database. Tests of pure rules run without the fixture.
UnitFields Typed(const QString& name, const QString& level, const QString& parent = {},
                 const QString& nature = "事业工资") {
    UnitFields f;
    f.name = name;
    f.level = level;
    f.nature = nature;
    f.funding = "财政全额";
    f.extraSteps = "1";
    f.remoteClass = "一类";
    f.mayFloat = "是";
    f.parent = parent;
    return f;
}

// An invalid QVariant prints as <null>, so a NULL cell and an empty string stay distinct in
// comparisons.
QString Text(Db& db, const QString& sql, const QVariantList& values = {}) {
    const QVariant v = db.scalar(sql, values);
    return v.isValid() ? v.toString() : QStringLiteral("<null>");
}

// Every row of the tables a unit action may touch, one text a table, to compare whole states.
QStringList Snapshot(Db& db) {
    QStringList out;
    for (const char* table : {"dwmc", "dab", "jlb", "xlb", "khb", "gzbd", "txb", "txtz", "tempjl"}) {
        QStringList rows;
        for (const Row& r : db.query(QStringLiteral("select * from %1 order by rowid").arg(table))) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << (r.at(i).isValid() ? r.at(i).toString() : QStringLiteral("<null>"));
            rows << cells.join('|');
        }
        out << QString::fromLatin1(table) + ": " + rows.join(" / ");
    }
    return out;
}

// A county with four levels: 县政府 > 教育局 > 一中 > 初一年级, 县政府 > 卫生局, and 人大 beside it.
// 张三 serves in 教育局 with records of every kind; 李四 retired from it; 王五 serves in 初一年级
// and 赵六 in 卫生局.
class Units : public ::testing::Test {
  public:
    void SetUp() override {
        AddUnit(db(), "1", "县政府");
        AddUnit(db(), "2", "教育局", "二", "县政府");
        AddUnit(db(), "3", "一中", "三", "教育局");
        AddUnit(db(), "4", "初一年级", "四", "一中");
        AddUnit(db(), "5", "卫生局", "二", "县政府");
        AddUnit(db(), "6", "人大");
        PersonBuilder(db(), "00001")
            .unit("2", "教育局")
            .name("张三")
            .education("2000.07", "大学本科")
            .appraisal("2010", "优秀")
            .career("2006.07", "套改", "公务员", "科员")
            .salary("2006.07", "套改", {{"合计", "1000"}})
            .save();
        PersonBuilder(db(), "00002")
            .unit("4", "初一年级")
            .name("王五")
            .career("2006.07", "套改", "公务员", "科员")
            .salary("2006.07", "套改", {{"合计", "900"}})
            .save();
        PersonBuilder(db(), "00003").unit("5", "卫生局").name("赵六").salary("2006.07", "套改", {}).save();
        // 李四 (00009) appears only in txb as a person, yet one jlb row of his carries 初一年级's code
        // 4. Deleting unit 4 must leave that row.
        InsertRow(db(), "txb",
                  {{"序号", "00009"}, {"单位编号", "2"}, {"所属单位", "教育局"}, {"姓名", "李四"}});
        InsertRow(db(), "jlb", {{"序号", "00009"}, {"单位编号", "4"}, {"所属单位", "初一年级"}});
        // txtz and tempjl carry 教育局 too, and a rename leaves them as they are.
        InsertRow(db(), "txtz", {{"序号", "00009"}, {"所属单位", "教育局"}});
        InsertRow(db(), "tempjl", {{"序号", "00001"}, {"所属单位", "教育局"}});
    }
    Db& db() { return t.db(); }
    // Different names for the same key join with commas, so a table renamed only in part shows
    // both.
    QString unitOf(const QString& table, const QString& key) {
        return Text(db(),
                    QStringLiteral("select group_concat(distinct 所属单位) from %1 where 序号=?").arg(table),
                    {key});
    }
    int count(const QString& sql, const QVariantList& values = {}) {
        return db().scalar(sql, values).toInt();
    }

    // Declared before units, so the database exists when units is constructed from it.
    TempDb t;
    UnitMaintenance units{t.db()};
};

// Only the name, level and parent are set. Blanks are kept so the trimming can be tested.
std::optional<UnitRow> Selected(const QString& name, const QString& level, const QString& parent) {
    UnitRow r;
    r.name = name;
    r.level = level;
    r.parentName = parent;
    return r;
}

TEST(UnitParent, ComesFromTheSelectedUnitNeverFromAnEarlierClick) {
    const auto none = std::optional<UnitRow>();
    const auto top = Selected("县政府 ", "一", "");
    const auto second = Selected("教育局", "二", " 县政府");
    const auto fourth = Selected("初一年级", "四", "一中");
    struct Case {
        const char* what;
        std::optional<UnitRow> selected;
        QString level;
        std::optional<QString> parent;
    } cases[] = {
        {"no selection, level 一", none, "一", QString()},
        {"no selection, a lower level", none, "二", std::nullopt},
        {"一 selected, a new top unit", top, "一", QString()},
        {"一 selected, its child", top, "二", QString("县政府")},
        {"一 selected, two levels down", top, "三", std::nullopt},
        {"二 selected, a sibling under its own parent", second, "二", QString("县政府")},
        {"二 selected, its child", second, "三", QString("教育局")},
        {"四 selected, beside it", fourth, "四", QString("一中")},
        {"an unknown level", second, "五", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParentFor(c.selected, c.level), c.parent) << c.what;
}

TEST(UnitParent, AddOffersTheSelectedLevelAndTheOneBelow) {
    // The argument is the selected unit's level as a number, with 0 for none. Level 一 has nothing
    // above it and 四 nothing below.
    EXPECT_EQ(OfferedLevels(0), QStringList({"一"}));
    EXPECT_EQ(OfferedLevels(1), QStringList({"一", "二"}));
    EXPECT_EQ(OfferedLevels(2), QStringList({"二", "三"}));
    EXPECT_EQ(OfferedLevels(3), QStringList({"三", "四"}));
    EXPECT_EQ(OfferedLevels(4), QStringList({"四"}));
}

TEST(UnitAdd, TheNewCodeIsTheNumericLargestPlusOne) {
    TempDb t;
    UnitMaintenance units(t.db());
    // Blanks around the name are trimmed before it is stored.
    const SaveResult first = units.add(Typed(" 县政府 ", "一"));
    ASSERT_EQ(first.refusal, Refusal::None);
    EXPECT_EQ(first.code, "1");
    EXPECT_EQ(Text(t.db(), "select 排序 || '|' || 单位名称 || '|' || 层次 || '|' || 上级单位 from dwmc"),
              "1|县政府|一|");
    // Numerically the largest of 1, 9 and 10 is 10, so the next code is 11. A text comparison
    // would pick 9.
    AddUnit(t.db(), "9", "九");
    AddUnit(t.db(), "10", "十");
    const SaveResult next = units.add(Typed("新单位", "二", "县政府"));
    ASSERT_EQ(next.refusal, Refusal::None);
    EXPECT_EQ(next.code, "11");
    // 排序 is stored as an integer equal to the new code.
    EXPECT_EQ(Text(t.db(),
                   "select typeof(排序) || ' ' || 排序 || ' ' || 上级单位 || ' ' || 经费来源 from dwmc "
                   "where 编号='11'"),
              "integer 11 县政府 财政全额");
}

TEST_F(Units, SaveRefusesInTheOrderTheClerkMeetsTheFields) {
    struct Case {
        UnitFields fields;
        Refusal refusal;
    } cases[] = {
        {Typed("  ", "一"), Refusal::NameEmpty},
        {Typed("新单位", " "), Refusal::LevelEmpty},
        {Typed("新单位", "一", "", ""), Refusal::NatureEmpty},
        {Typed(" 教育局 ", "一"), Refusal::NameTaken},
    };
    // Each case passes the checks before its own, so its refusal shows the order of checks.
    const QStringList before = Snapshot(db());
    for (const Case& c : cases) {
        EXPECT_EQ(units.add(c.fields).refusal, c.refusal) << c.fields.name.toStdString();
        // Updating unit 6 meets the same refusals in the same order.
        EXPECT_EQ(units.update("6", c.fields).refusal, c.refusal) << c.fields.name.toStdString();
    }
    EXPECT_EQ(Snapshot(db()), before);
    EXPECT_EQ(RefusalText(Refusal::NameTaken), "单位名称重复！");
    EXPECT_EQ(RefusalText(Refusal::NameEmpty), "单位名称不能为空！");
}

TEST_F(Units, RenameCarriesTheNameEverywhereButTheYearlySheetsAndTheSavedCareers) {
    // The level field says 一, yet the unit stays where it is in the tree.
    const SaveResult r = units.update("2", Typed(" 教育体育局 ", "一", "", "机关工资"));
    ASSERT_EQ(r.refusal, Refusal::None);
    EXPECT_EQ(r.name, "教育体育局");
    EXPECT_EQ(
        Text(db(),
             "select 单位名称||'|'||层次||'|'||上级单位||'|'||单位性质||'|'||排序 from dwmc where 编号='2'"),
        "教育体育局|二|县政府|机关工资|2");
    // The child's 上级单位 follows the new name.
    EXPECT_EQ(Text(db(), "select 上级单位 from dwmc where 编号='3'"), "教育体育局");
    for (const char* table : {"dab", "jlb", "xlb", "khb", "gzbd"})
        EXPECT_EQ(unitOf(table, "00001"), "教育体育局") << table;
    EXPECT_EQ(unitOf("txb", "00009"), "教育体育局");
    // txtz and tempjl keep the old name.
    EXPECT_EQ(unitOf("txtz", "00009"), "教育局");
    EXPECT_EQ(unitOf("tempjl", "00001"), "教育局");
    // Other units' staff and children are left alone.
    EXPECT_EQ(unitOf("dab", "00003"), "卫生局");
    EXPECT_EQ(Text(db(), "select 上级单位 from dwmc where 编号='5'"), "县政府");
}

TEST_F(Units, KeepingTheNameOrAddingBlanksCarriesNothing) {
    db().exec("update dwmc set 单位名称='卫生局 ' where 编号='5'");
    db().exec("update dab set 所属单位='卫生局 ' where 序号='00003'");
    // The name is the same once trimmed. dwmc stores the trimmed form, but no copy elsewhere is
    // rewritten.
    ASSERT_EQ(units.update("5", Typed("  卫生局", "二")).refusal, Refusal::None);
    EXPECT_EQ(Text(db(), "select 单位名称 from dwmc where 编号='5'"), "卫生局");
    EXPECT_EQ(unitOf("dab", "00003"), "卫生局 ");
    // The unit's own name is no clash.
    EXPECT_EQ(units.update("2", Typed("教育局", "二")).refusal, Refusal::None);
}

TEST_F(Units, AUnitWithoutANameOrCodeRewritesNoEmptyLinks) {
    AddUnit(db(), "7", "");
    InsertRow(db(), "dab", {{"序号", "00020"}, {"所属单位", ""}});
    const QStringList before = Snapshot(db());
    // An empty code and an unknown code are both refused with NoUnit, and nothing changes.
    EXPECT_EQ(units.update("", Typed("新名", "一")).refusal, Refusal::NoUnit);
    EXPECT_EQ(units.update("99", Typed("新名", "一")).refusal, Refusal::NoUnit);
    EXPECT_EQ(Snapshot(db()), before);
    ASSERT_EQ(units.update("7", Typed("新名", "一")).refusal, Refusal::None);
    // Renaming the nameless unit leaves rows whose 所属单位 is empty untouched.
    EXPECT_EQ(Text(db(), "select 所属单位 from dab where 序号='00020'"), "");
    // 县政府, 人大 and unit 7 keep their empty 上级单位.
    EXPECT_EQ(Text(db(), "select count(*) from dwmc where 上级单位=''"), "3");
}

TEST_F(Units, ARenameToANameInUseChangesNothing) {
    const QStringList before = Snapshot(db());
    EXPECT_EQ(units.update("2", Typed("一中 ", "二")).refusal, Refusal::NameTaken);
    EXPECT_EQ(Snapshot(db()), before);
}

TEST_F(Units, DeleteRefusesAParentAndTakesALeafWithItsServingStaffOnly) {
    const QStringList before = Snapshot(db());
    // Unit 3 has child 4, and unit 1 has children 2 and 5.
    EXPECT_EQ(units.remove("3"), Refusal::HasChildren);
    EXPECT_EQ(units.remove("1"), Refusal::HasChildren);
    EXPECT_EQ(Snapshot(db()), before);

    // 李四 retired from 初一年级's parent; a record of his still carries 初一年级's code.
    ASSERT_EQ(units.remove("4"), Refusal::None);
    EXPECT_EQ(count("select count(*) from dwmc where 编号='4'"), 0);
    for (const char* table : {"dab", "jlb", "xlb", "khb", "gzbd"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where 序号='00002'").arg(table)), 0) << table;
    // The retiree's jlb row with code 4 survives the delete.
    EXPECT_EQ(count("select count(*) from jlb where 序号='00009' and 单位编号='4'"), 1);
    // 张三 and 赵六 remain in dab.
    EXPECT_EQ(count("select count(*) from dab"), 2);
    EXPECT_EQ(count("select count(*) from gzbd where 序号 in ('00001','00003')"), 2);
    EXPECT_EQ(count("select count(*) from dwmc"), 5);

    // The parent is a leaf now; its retiree with his records stays.
    const QStringList afterFirst = Snapshot(db());
    // A unit already deleted is refused with NoUnit.
    EXPECT_EQ(units.remove("4"), Refusal::NoUnit);
    EXPECT_EQ(Snapshot(db()), afterFirst);
    // Each parent can be deleted once it has become a leaf.
    ASSERT_EQ(units.remove("3"), Refusal::None);
    ASSERT_EQ(units.remove("2"), Refusal::None);
    EXPECT_EQ(count("select count(*) from dab where 序号='00001'"), 0);
    EXPECT_EQ(count("select count(*) from txb where 序号='00009'"), 1);
    EXPECT_EQ(count("select count(*) from txtz where 序号='00009'"), 1);
    EXPECT_EQ(count("select count(*) from jlb where 序号='00009'"), 1);
}

// Each entry prints as "name:order".
QStringList Names(const std::vector<Sibling>& list) {
    QStringList out;
    for (const Sibling& s : list)
        out << s.name + ":" + QString::number(s.order);
    return out;
}

// Builds a new list from the given indexes in order. at() throws on an index out of range.
std::vector<Sibling> Reordered(const std::vector<Sibling>& list, const std::vector<int>& order) {
    std::vector<Sibling> out;
    for (int i : order)
        out.push_back(list.at(size_t(i)));
    return out;
}

TEST(SiblingOrder, HandsTheListedValuesOutAgainInListOrder) {
    struct Case {
        const char* what;
        QList<QPair<QString, QVariant>> units; // name, 排序 (NULL: none)
        std::vector<int> newOrder;
        QStringList listed;
        QStringList saved;
    } cases[] = {
        {"three moved",
         {{"A", 4}, {"B", 7}, {"C", 9}},
         {2, 0, 1},
         {"A:4", "B:7", "C:9"},
         {"C:4", "A:7", "B:9"}},
        {"equal values stay equal",
         {{"A", 5}, {"B", 5}, {"C", 8}},
         {1, 2, 0},
         {"A:5", "B:5", "C:8"},
         {"B:5", "C:5", "A:8"}},
        {"no order takes the code",
         {{"A", 4}, {"B", QVariant()}, {"C", 1}},
         {1, 2, 0},
         {"C:1", "B:2", "A:4"},
         {"B:1", "A:2", "C:4"}},
        {"values wider than 16 bits",
         {{"A", 70000}, {"B", -40000}},
         {1, 0},
         {"B:-40000", "A:70000"},
         {"A:-40000", "B:70000"}},
        {"a stored name with blanks", {{" A ", 1}, {"B", 2}}, {1, 0}, {"A:1", "B:2"}, {"B:1", "A:2"}},
    };
    for (const Case& c : cases) {
        TempDb t;
        int code = 1;
        for (const auto& [name, order] : c.units) {
            InsertRow(
                t.db(), "dwmc",
                {{"编号", QString::number(code++)}, {"单位名称", name}, {"层次", "一"}, {"排序", order}});
        }
        // The level-二 child of A must not appear among the level-一 siblings.
        AddUnit(t.db(), "20", "子单位", "二", "A");
        const std::vector<Sibling> listed = ListSiblings(t.db(), "一", "");
        EXPECT_EQ(Names(listed), c.listed) << c.what;
        SaveSiblingOrder(t.db(), Reordered(listed, c.newOrder));
        EXPECT_EQ(Names(ListSiblings(t.db(), "一", "")), c.saved) << c.what;
    }
}

TEST_F(Units, SiblingsAreTheUnitsOfOneLevelUnderOneParent) {
    EXPECT_EQ(Names(ListSiblings(db(), "二", "县政府")), QStringList({"教育局:2", "卫生局:5"}));
    // Level 二 units all have a parent, so an empty parent matches none.
    EXPECT_EQ(Names(ListSiblings(db(), "二", "")), QStringList());
    EXPECT_EQ(Names(ListSiblings(db(), "", "")), QStringList());
    EXPECT_EQ(Names(ListSiblings(db(), "一", "")), QStringList({"县政府:1", "人大:6"}));
}

TEST_F(Units, ClearingTheMarksTouchesTheCurrentUnitOnly) {
    // Every person starts with mark 3.
    db().exec("update dab set 任低一职='3'");
    ClearCheckMarks(db(), "2");
    // 张三, the only person in unit 2, has his mark set to ''. A NULL would drop his entry from the
    // string, since NULL joined with text gives NULL in SQLite.
    EXPECT_EQ(
        Text(db(), "select group_concat(序号||':'||任低一职, ' ') from (select * from dab order by 序号)"),
        "00001: 00002:3 00003:3");
    ClearCheckMarks(db(), "");
    // An empty code clears nothing, so two marks of 3 remain.
    EXPECT_EQ(count("select count(*) from dab where 任低一职='3'"), 2);
}

// A trigger aborts the last statement an action runs: the action fails with the database's
// error and leaves the file as it was.
TEST_F(Units, AnActionThatFailsHalfWayLeavesNothing) {
    struct Case {
        const char* what;
        const char* trigger;
        std::function<void(Units&)> action;
    } cases[] = {
        {"add", "before insert on dwmc", [](Units& u) { u.units.add(Typed("新单位", "一")); }},
        {"rename", "before update on txb", [](Units& u) { u.units.update("2", Typed("教育体育局", "二")); }},
        {"delete", "before delete on dab", [](Units& u) { u.units.remove("4"); }},
        {"order", "before update on dwmc when new.编号='1'",
         [](Units& u) {
             auto list = ListSiblings(u.db(), "一", "");
             SaveSiblingOrder(u.db(), Reordered(list, {1, 0}));
         }},
    };
    for (const Case& c : cases) {
        const QStringList before = Snapshot(db());
        // Each case's trigger aborts the statement named in its when-clause.
        db().exec(
            QStringLiteral("create trigger refuse %1 begin select raise(abort, '拒绝'); end").arg(c.trigger));
        // The database error reaches the caller as DbError.
        EXPECT_THROW(c.action(*this), DbError) << c.what;
        db().exec("drop trigger refuse");
        EXPECT_EQ(Snapshot(db()), before) << c.what;
        // No transaction is left open after the failure.
        EXPECT_EQ(db().transactionDepth(), 0) << c.what;
    }
}

} // namespace
