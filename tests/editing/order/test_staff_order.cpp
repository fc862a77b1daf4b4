// The staff order of a unit and the transfer of staff between units.

#include "StaffOrder.h"
#include "StaffTransfer.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;
using kav::order::StaffOrder;
using kav::order::StaffTransfer;

namespace {

// The fixture provides a test database, a notifier that records messages instead of showing them,
// and helpers to add persons and read one column.
struct Staff {
    TempDb t{false};
    RecordingNotifier notifier;
    Db& db() { return t.db(); }

    void person(const QString& key, const QString& name, const QString& unit, const QVariant& order,
                const QString& post = QString()) {
        // 所属单位 is derived as 单位 followed by the unit code. A null post is stored as NULL, not as
        // an empty text.
        InsertRow(db(), "dab",
                  {{"序号", key},
                   {"姓名", name},
                   {"单位编号", unit},
                   {"所属单位", "单位" + unit},
                   {"排序", order},
                   {"职务", post.isNull() ? QVariant() : QVariant(post)}});
    }
    // Five persons 00001..00005 of unit 1, listed in key order.
    void fivePersons() {
        const QStringList names = {"甲", "乙", "丙", "丁", "戊"};
        for (int i = 0; i < 5; ++i)
            person(QStringLiteral("0000%1").arg(i + 1), names[i], "1", i + 1);
    }
    // This runs the query and joins the first column of all rows with spaces, for example 00001:1
    // 00002:2.
    QString column(const QString& sql, const QVariantList& values = {}) {
        QStringList out;
        for (const Row& r : db().query(sql, values))
            out << r.at(0).toString();
        return out.join(' ');
    }
};

// Only the last character of each key is kept, so 1 3 4 2 5 stands for 00001, 00003, 00004, 00002,
// 00005.
QString Keys(const StaffOrder& order) {
    QStringList keys;
    for (const auto& item : order.items())
        keys << item.key.right(1);
    return keys.join(' ');
}

} // namespace

TEST(StaffOrder, MovesInTheList) {
    enum class Op { Insert, Up, Down };
    struct Case {
        const char* what;
        int selected;
        Op op;
        QString key;
        bool moved;
        QString order;
    };
    // Inserting by key moves the selected person next to the person holding that key. Moving down
    // the list lands after that person, and moving up lands before. For example, selection 4
    // (00005) with key 00002 gives 1 5 2 3 4. Up on the first person, down on the last person, and
    // any move with selection -1 all return false.
    const Case cases[] = {
        {"down the list lands after the key person", 1, Op::Insert, "4", true, "1 3 4 2 5"},
        {"up the list lands before the key person", 4, Op::Insert, "00002", true, "1 5 2 3 4"},
        {"the first person moves like any other", 0, Op::Insert, "3", true, "2 3 1 4 5"},
        {"a key that is no number moves nothing", 2, Op::Insert, "abc", false, "1 2 3 4 5"},
        {"a key with a letter moves nothing", 2, Op::Insert, "4a", false, "1 2 3 4 5"},
        {"an empty key moves nothing", 2, Op::Insert, "  ", false, "1 2 3 4 5"},
        {"a key nobody holds moves nothing", 2, Op::Insert, "99", false, "1 2 3 4 5"},
        {"no selection moves nothing", -1, Op::Insert, "2", false, "1 2 3 4 5"},
        {"up on the first", 0, Op::Up, {}, false, "1 2 3 4 5"},
        {"down on the last", 4, Op::Down, {}, false, "1 2 3 4 5"},
        {"up on the third", 2, Op::Up, {}, true, "1 3 2 4 5"},
        {"down on the first", 0, Op::Down, {}, true, "2 1 3 4 5"},
        {"up without selection", -1, Op::Up, {}, false, "1 2 3 4 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Staff s;
        s.fivePersons();
        StaffOrder order(s.db(), s.notifier);
        ASSERT_TRUE(order.load("1"));
        order.select(c.selected);
        bool moved = false;
        switch (c.op) {
        case Op::Insert:
            moved = order.insertAt(c.key);
            break;
        case Op::Up:
            moved = order.up();
            break;
        case Op::Down:
            moved = order.down();
            break;
        }
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(Keys(order), c.order);
        // The start order is 1 to 5, so the selected row plus one is the last digit of the moved
        // person's key, wherever that person now is.
        if (c.moved) {
            // The moved person stays selected.
            EXPECT_EQ(order.items()[size_t(order.selected())].key.right(1), QString::number(c.selected + 1));
        }
        // Nothing is written before the save.
        EXPECT_EQ(s.column("select 序号 from dab order by 排序"), "00001 00002 00003 00004 00005");
    }
}

// With a single person, up, down and insertAt on that person's own key all return false. A unit
// with nobody in it still loads, with a count of 0, and cannot be saved.
TEST(StaffOrder, ASingleOrNoPersonMovesNothing) {
    Staff s;
    s.person("00007", "甲", "1", 1);
    StaffOrder order(s.db(), s.notifier);
    ASSERT_TRUE(order.load("1"));
    order.select(0);
    EXPECT_FALSE(order.up());
    EXPECT_FALSE(order.down());
    EXPECT_FALSE(order.insertAt("7"));
    ASSERT_TRUE(order.load("2"));
    EXPECT_EQ(order.count(), 0);
    EXPECT_FALSE(order.canSave());
}

TEST(StaffOrder, ListsByOrderThenKeyAndSavesPositions) {
    Staff s;
    s.person("00003", "丙", "1", 2);
    s.person("00001", "甲", "1", 2);
    s.person("00002", "乙", "1", 1);
    s.person("00004", "丁", "1", QVariant());
    s.person("00009", "外", "2", 1);
    StaffOrder order(s.db(), s.notifier);
    ASSERT_TRUE(order.load("1"));
    // A missing place sorts first; equal places by key.
    EXPECT_EQ(Keys(order), "4 2 1 3");
    EXPECT_EQ(order.items()[1].text(), "00002----乙");
    order.select(0);
    ASSERT_TRUE(order.down());
    // The save rewrites only unit 1, giving positions 1 to 4 in list order. It clears the
    // selection and shows no message, and 00009 in unit 2 keeps its place 1.
    ASSERT_TRUE(order.save());
    EXPECT_EQ(s.column("select 序号||':'||排序 from dab where 单位编号='1' order by 排序"),
              "00002:1 00004:2 00001:3 00003:4");
    EXPECT_EQ(s.column("select 排序 from dab where 单位编号='2'"), "1");
    EXPECT_EQ(Keys(order), "2 4 1 3");
    EXPECT_EQ(order.selected(), -1);
    EXPECT_TRUE(s.notifier.entries.isEmpty());
}

TEST(StaffOrder, FindSelectsTheFirstMatch) {
    struct Case {
        QString text;
        bool found;
        int selected;
        QString name;
    };
    // The search text is trimmed and matched against the name or the key, and the first matching
    // row wins. 张 matches both 张三 and 张三丰, and 张三 comes first. An empty text selects row 0. No
    // match leaves selection -1 and an empty name.
    const Case cases[] = {
        {"张", true, 1, "张三"},      {" 三 ", true, 1, "张三"}, {"", true, 0, "李四"},
        {"00003", true, 2, "张三丰"}, {"王", false, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Staff s;
        s.person("00001", "李四", "1", 1);
        s.person("00002", "张三", "1", 2);
        s.person("00003", "张三丰", "1", 3);
        StaffOrder order(s.db(), s.notifier);
        ASSERT_TRUE(order.load("1"));
        EXPECT_EQ(order.find(c.text), c.found);
        EXPECT_EQ(order.selected(), c.selected);
        EXPECT_EQ(order.selectedName(), c.name);
    }
}

TEST(StaffOrder, AFailingSaveKeepsTheStoredOrder) {
    Staff s;
    s.fivePersons();
    // The last update of the save fails.
    s.db().exec("create trigger boom before update of 排序 on dab when new.排序 = 5 "
                "begin select raise(abort, '写入失败'); end");
    StaffOrder order(s.db(), s.notifier);
    ASSERT_TRUE(order.load("1"));
    order.select(4);
    ASSERT_TRUE(order.up());
    EXPECT_FALSE(order.save());
    EXPECT_EQ(s.column("select 序号||':'||排序 from dab order by 序号"),
              "00001:1 00002:2 00003:3 00004:4 00005:5");
    // The single message carries the database's error text under the title 提示信息.
    ASSERT_EQ(s.notifier.entries.size(), 1);
    EXPECT_EQ(s.notifier.entries[0].title, "提示信息");
    EXPECT_TRUE(s.notifier.entries[0].text.contains("写入失败"));
    // The list on screen keeps the clerk's moves.
    EXPECT_EQ(Keys(order), "1 2 3 5 4");
}

TEST(StaffOrder, KeysAreNormalisedToFiveDigits) {
    // The typed key is trimmed and must be plain ASCII digits. It is left-padded with zeros to
    // five digits, and longer keys are kept. A sign, a decimal point, an empty text or full-width
    // digits give an empty key.
    const QList<QPair<QString, QString>> cases = {{"45", "00045"}, {" 00045 ", "00045"}, {"123456", "123456"},
                                                  {"abc", ""},     {"-4", ""},           {"4.5", ""},
                                                  {"", ""},        {"４５", ""}};
    for (const auto& [typed, key] : cases)
        EXPECT_EQ(StaffOrder::NormalizeKey(typed), key) << typed.toStdString();
}

// ---- transfer ----

namespace {

struct TransferFixture : Staff {
    // In this fixture, 00001 and 00002 hold 科员 in unit 1, 00003 has no post, and 00004 belongs to
    // unit 2. Only unit 1's persons get rows in jlb, khb, gzbd and xlb.
    TransferFixture() {
        person("00001", "甲", "1", 1, "科员");
        person("00002", "乙", "1", 2, "科员");
        person("00003", "丙", "1", 3);
        person("00004", "丁", "2", 1, "科员");
        for (const QString key : {"00001", "00002", "00003"})
            for (const QString table : {"jlb", "khb", "gzbd", "xlb"})
                InsertRow(db(), table, {{"序号", key}, {"单位编号", "1"}, {"所属单位", "单位1"}});
        // A retiree of the unit stays where it is.
        InsertRow(db(), "txb", {{"序号", "00008"}, {"单位编号", "1"}, {"所属单位", "单位1"}});
    }
    // This returns the code and the name of the unit holding the key in the given table, as
    // code/name.
    QString placeOf(const QString& table, const QString& key) {
        return column(QStringLiteral("select 单位编号||'/'||所属单位 from %1 where 序号=?").arg(table),
                      {key});
    }
};

// The text none marks an absent list, as opposed to an empty list, which gives an empty text.
QString BriefKeys(const std::optional<std::vector<records::StaffBrief>>& list) {
    if (!list) return "none";
    QStringList keys;
    for (const auto& b : *list)
        keys << b.key;
    return keys.join(' ');
}

} // namespace

TEST(StaffTransfer, TickedPersonsMoveInAllFiveTables) {
    TransferFixture s;
    StaffTransfer transfer(s.db(), s.notifier);
    // The unit name and code are trimmed before they are stored, and the count of moved persons is
    // returned. Places in dab are kept: 00001 and 00003 keep 1 and 3. Unit 1 afterwards lists only
    // 00002.
    EXPECT_EQ(transfer.transfer({"00001", "00003"}, " 新单位 ", "7 "), 2);
    for (const QString table : {"dab", "jlb", "khb", "gzbd", "xlb"}) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(s.placeOf(table, "00001"), "7/新单位");
        EXPECT_EQ(s.placeOf(table, "00003"), "7/新单位");
        EXPECT_EQ(s.placeOf(table, "00002"), "1/单位1");
    }
    EXPECT_EQ(s.placeOf("txb", "00008"), "1/单位1");
    EXPECT_EQ(s.column("select 排序 from dab where 序号 in ('00001','00003') order by 序号"), "1 3");
    EXPECT_EQ(BriefKeys(transfer.unitStaff("1")), "00002");
    EXPECT_TRUE(s.notifier.entries.isEmpty());
}

TEST(StaffTransfer, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        QStringList keys;
        QString name, code;
        int result;
        QString message;
    };
    // Nobody ticked returns 0 silently. A blank or missing unit name or code returns -1 with the
    // request to choose a unit, and in every case nothing is written.
    const Case cases[] = {
        {"none ticked", {}, "新单位", "7", 0, ""},
        {"no receiving unit", {"00001"}, "", "", -1, "请选择要调入的单位"},
        {"a blank name", {"00001"}, "  ", "7", -1, "请选择要调入的单位"},
        {"no code", {"00001"}, "新单位", " ", -1, "请选择要调入的单位"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferFixture s;
        StaffTransfer transfer(s.db(), s.notifier);
        EXPECT_EQ(transfer.transfer(c.keys, c.name, c.code), c.result);
        EXPECT_EQ(s.notifier.texts().join('|'), c.message);
        EXPECT_EQ(s.column("select count(*) from dab where 单位编号='1'"), "3");
    }
}

TEST(StaffTransfer, AFailingStatementLeavesEveryTableAsItWas) {
    TransferFixture s;
    // The last table of the second person fails.
    s.db().exec("create trigger boom before update on xlb when old.序号 = '00002' "
                "begin select raise(abort, '写入失败'); end");
    StaffTransfer transfer(s.db(), s.notifier);
    EXPECT_EQ(transfer.transfer({"00001", "00002"}, "新单位", "7"), -1);
    for (const QString table : {"dab", "jlb", "khb", "gzbd", "xlb"}) {
        EXPECT_EQ(s.placeOf(table, "00001"), "1/单位1") << table.toStdString();
        EXPECT_EQ(s.placeOf(table, "00002"), "1/单位1") << table.toStdString();
    }
    ASSERT_EQ(s.notifier.entries.size(), 1);
    EXPECT_EQ(s.notifier.entries[0].title, "提示信息");
}

TEST(StaffTransfer, Lists) {
    TransferFixture s;
    // The % and _ in these names check that the name search treats those characters as text, not
    // as LIKE wildcards.
    s.person("00011", "王%五", "3", 1);
    s.person("00012", "王五", "2", 2);
    s.person("00013", "李_四", "3", 3);
    s.person("00014", "李四", "3", 4);
    StaffTransfer transfer(s.db(), s.notifier);
    struct Case {
        const char* what;
        std::optional<std::vector<records::StaffBrief>> list;
        QString keys;
    };
    const Case cases[] = {
        {"a unit by its order", transfer.unitStaff("1"), "00001 00002 00003"},
        {"a post within the current unit by key", transfer.postHolders("1", "科员"), "00001 00002"},
        {"the empty post lists persons without one", transfer.postHolders("1", ""), "00003"},
        {"a name over all units", transfer.byName("王"), "00011 00012"},
        {"a percent sign taken literally", transfer.byName("%"), "00011"},
        {"an underscore taken literally", transfer.byName("_"), "00013"},
        {"a blank name reads nothing", transfer.byName("  "), "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString keys = BriefKeys(c.list);
        if (c.list) {
            QStringList sorted = keys.split(' ', Qt::SkipEmptyParts);
            // The order of the name search is not part of the contract, so its keys are sorted
            // before comparing.
            if (QString(c.what).contains("name")) sorted.sort();
            keys = sorted.join(' ');
        }
        EXPECT_EQ(keys, c.keys);
    }
    // The duty list has 19 entries. The window's combo box shows them below one blank item, making
    // 20.
    EXPECT_EQ(StaffTransfer::Duties().size(), 19);
    EXPECT_EQ(StaffTransfer::Duties().first(), "办事员");
    EXPECT_EQ(StaffTransfer::Duties().last(), "普工");
}
