// The two allowance-standard editors, and what the engine's look-ups then read from them.

#include "AllowanceLookups.h"
#include "AllowanceStandards.h"
#include "StandardSource.h"
#include "Standards.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;
using namespace kav::allowances;

namespace {

// Holds one editor of each kind on a shared temporary database and recording notifier, so a test
// can see how one kind's action touches the other kind's table. Members initialise in declaration
// order, so t exists before the editors call db().
struct Editors {
    TempDb t{false};
    RecordingNotifier notifier;
    Db& db() { return t.db(); }
    AllowanceStandards allowance{db(), notifier, StandardKind::Allowance()};
    AllowanceStandards remote{db(), notifier, StandardKind::RemoteArea()};

    // Joins the first column of every result row with single spaces.
    QString column(const QString& sql) {
        QStringList out;
        for (const Row& r : db().query(sql))
            out << r.at(0).toString();
        return out.join(' ');
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
};

// Lists a kind's posts as category/post in the kind's own order.
QString PostsOf(const StandardKind& kind) {
    QStringList out;
    for (const StandardPost& p : kind.posts)
        out << p.category + "/" + p.post;
    return out.join(' ');
}

} // namespace

TEST(StandardKinds, PostRowsInTheirOrder) {
    EXPECT_EQ(PostsOf(StandardKind::Allowance()),
              "公务员/省部级 公务员/副省部级 公务员/厅局级 公务员/副厅局级 公务员/县处级 公务员/副县处级 "
              "公务员/乡科级 公务员/副乡科级 公务员/科员 公务员/办事员 公务员/试用期 机关技工/高级技师 "
              "机关技工/技师 机关技工/高级工 机关技工/中级工 机关技工/初级工 机关技工/学徒期 机关普工/普工 "
              "机关普工/熟练期");
    EXPECT_EQ(PostsOf(StandardKind::RemoteArea()),
              "公务员/厅局级 公务员/副厅局级 公务员/县处级 公务员/副县处级 公务员/乡科级 公务员/副乡科级 "
              "公务员/科员 公务员/办事员 公务员/试用期 机关技工/高级技师 机关技工/技师 机关技工/高级工 "
              "机关技工/中级工 机关技工/初级工 机关技工/学徒期 机关普工/普工 机关普工/熟练期 事业管理/厅局级 "
              "事业管理/副厅局级 事业管理/县处级 事业管理/副县处级 事业管理/乡科级 事业管理/副乡科级 "
              "事业管理/科员 事业管理/办事员 事业管理/试用期 事业专技/正高级 事业专技/副高级 事业专技/中级 "
              "事业专技/助理级 事业专技/员级 事业专技/试用期 事业技工/高级技师 事业技工/技师 事业技工/高级工 "
              "事业技工/中级工 事业技工/初级工 事业技工/试用期 事业普工/普工 事业普工/试用期");
    // The remote-area kind has 40 posts, matching its 40 rows per month below; the allowance kind
    // has 19.
    EXPECT_EQ(StandardKind::RemoteArea().posts.size(), 40u);
}

TEST(StandardEditors, Add) {
    struct Case {
        const char* what;
        bool remote;
        QString month, number;
        bool added;
        QString message;
        QString months; // the months then held, with their row counts
    };
    // Each case starts from one standard of each kind: 2010.01 with document 文0.
    const Case cases[] = {
        {"a typed month is normalised", false, "2011.7", "文1", true, "", "2010.01:19 2011.07:19"},
        {"an empty month", false, "", "文1", false, "执行年月或执行文号不能为空！", "2010.01:19"},
        {"an invalid month counts as empty", false, "2011.13", "文1", false, "执行年月或执行文号不能为空！",
         "2010.01:19"},
        {"an empty document", false, "2011.07", "  ", false, "执行年月或执行文号不能为空！", "2010.01:19"},
        {"a taken month", false, "2010.1", "文9", false, "该标准已存在！", "2010.01:19"},
        {"a taken document", false, "2011.07", " 文0 ", false, "该标准已存在！", "2010.01:19"},
        {"remote: a typed month is normalised", true, "2011.7", "", true, "", "2010.01:40 2011.07:40"},
        {"remote: an empty month", true, " ", "", false, "请输入执行日期！", "2010.01:40"},
        {"remote: a taken month", true, "2010.01", "", false, "该标准已存在,可以直接修改！", "2010.01:40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editors e;
        // Each kind is seeded with 2010.01 so the taken cases have something to collide with; " 文0
        // " still collides, because the document is compared trimmed.
        ASSERT_TRUE(e.allowance.add("2010.01", "文0"));
        ASSERT_TRUE(e.remote.add("2010.01"));
        AllowanceStandards& editor = c.remote ? e.remote : e.allowance;
        const QString table = c.remote ? "byjt" : "jtbt";
        const QString month = c.remote ? "执行日期" : "执行年月";
        EXPECT_EQ(editor.add(c.month, c.number), c.added);
        EXPECT_EQ(e.notifier.texts().join('|'), c.message);
        // Grouping by month gives month:count, so each added standard must add exactly one row per
        // post.
        EXPECT_EQ(
            e.column(
                QStringLiteral("select %1||':'||count(*) from %2 group by %1 order by %1").arg(month, table)),
            c.months);
        if (!c.remote) {
            // Only the allowance kind keeps documents, one jtwj row per standard.
            EXPECT_EQ(e.count("select count(*) from jtwj"), c.added ? 2 : 1);
        }
        // New rows have empty amounts.
        EXPECT_EQ(e.count(QStringLiteral("select count(*) from %1 where %2<>''")
                              .arg(table, c.remote ? "金额" : "津贴金额")),
                  0);
    }
}

TEST(StandardEditors, DocumentsAndPicks) {
    Editors e;
    // documents() gives a present but empty list when there are no standards.
    EXPECT_TRUE(e.allowance.documents()->empty());
    ASSERT_TRUE(e.allowance.add("2012.01", "文2"));
    ASSERT_TRUE(e.allowance.add("2011.07", "文1"));
    QStringList docs;
    const auto documents = e.allowance.documents();
    ASSERT_TRUE(documents.has_value());
    for (const auto& d : *documents)
        docs << d.month + "/" + d.number;
    // Documents come ordered by month, although 2012.01 was added first.
    EXPECT_EQ(docs.join(' '), "2011.07/文1 2012.01/文2");
    // pickNumber trims its argument before matching.
    EXPECT_EQ(e.allowance.pickNumber(" 文2 ")->month, "2012.01");
    EXPECT_EQ(e.allowance.pickMonth("2011.07")->number, "文1");
    EXPECT_FALSE(e.allowance.pickMonth("2013.01").has_value());
    EXPECT_EQ(e.allowance.loadMonth("2012.01")->size(), 19u);
    EXPECT_EQ(e.allowance.loadAll()->size(), 38u);
    // loadAll keeps stored order instead of sorting by month, so 2012.01, added first, comes
    // first.
    EXPECT_EQ(e.allowance.loadAll()->front().month, "2012.01"); // stored order
    EXPECT_TRUE(e.remote.documents()->empty());
}

TEST(StandardEditors, Remove) {
    struct Case {
        const char* what;
        bool remote;
        QString month;
        bool answer;
        bool removed;
        QStringList messages;
        QString left;
    };
    const QString ask = "您确认删除这个标准吗?";
    const Case cases[] = {
        {"an unnormalised month is normalised", false, "2011.7", true, true, {ask}, "2012.01"},
        {"remote: an unnormalised month is normalised", true, "2011.7", true, true, {ask}, "2012.01"},
        {"an empty month", false, " ", true, false, {"请输入您要删除的标准的执行年月！"}, "2011.07 2012.01"},
        {"remote: an empty month",
         true,
         "",
         true,
         false,
         {"请输入您要删除的标准的执行年月！"},
         "2011.07 2012.01"},
        {"cancelled", false, "2011.07", false, false, {ask}, "2011.07 2012.01"},
        {"a month without standard", true, "2013.01", true, true, {ask}, "2011.07 2012.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editors e;
        ASSERT_TRUE(e.allowance.add("2011.07", "文1"));
        ASSERT_TRUE(e.allowance.add("2012.01", "文2"));
        ASSERT_TRUE(e.remote.add("2011.07"));
        ASSERT_TRUE(e.remote.add("2012.01"));
        // The notifier answers the confirmation with c.answer; a declined confirmation removes
        // nothing and gives false.
        e.notifier.answers = {c.answer};
        // A month with no standard still gives true once confirmed, and both stored months stay.
        EXPECT_EQ((c.remote ? e.remote : e.allowance).remove(c.month), c.removed);
        EXPECT_EQ(e.notifier.texts(), c.messages);
        if (c.remote) {
            EXPECT_EQ(e.column("select distinct 执行日期 from byjt order by 1"), c.left);
        } else {
            EXPECT_EQ(e.column("select distinct 执行年月 from jtbt order by 1"), c.left);
            // For the allowance kind, the jtwj document rows must follow the months of the
            // standard rows.
            EXPECT_EQ(e.column("select 执行年月 from jtwj order by 1"), c.left);
        }
    }
}

TEST(StandardEditors, TypedAmountsAreWhatTheLookUpsGive) {
    Editors e;
    ASSERT_TRUE(e.allowance.add("2011.07", "文1"));
    ASSERT_TRUE(e.allowance.add("2012.01", "文2"));
    ASSERT_TRUE(e.remote.add("2011.07"));
    // The amount is stored trimmed, so " 1500 " reads back as 1500.
    EXPECT_TRUE(e.allowance.storeAmount({"2011.07", "公务员", "副乡科级", " 1500 "}));
    EXPECT_TRUE(e.allowance.storeAmount({"2012.01", "公务员", "副乡科级", "1620.5"}));
    EXPECT_TRUE(e.allowance.storeAmount({"2011.07", "公务员", "科员", "1400"}));
    EXPECT_TRUE(e.remote.storeAmount({"2011.07", "公务员", "副乡科级", "300"}));
    EXPECT_TRUE(e.remote.storeAmount({"2011.07", "事业管理", "副乡科级", "310"}));
    struct Case {
        QString category, post, month, allowance, remote;
    };
    // 四级警长 and 一级警员 are not posts of the standards, yet they get the 公务员/副乡科级 amounts. 2011.12
    // falls under the 2011.07 standard, and 2011.06 precedes every standard, so it gives empty
    // amounts.
    const Case cases[] = {
        {"公务员", "四级警长", "2011.12", "1500", "300"}, {"公务员", "副乡科级", "2012.01", "1620.5", "300"},
        {"公务员", "一级警员", "2011.07", "1500", "300"}, {"公务员", "科员", "2011.07", "1400", ""},
        {"事业管理", "副乡科级", "2011.07", "", "310"},   {"公务员", "副乡科级", "2011.06", "", ""},
    };
    // The engine's look-ups as a computation that starts now reads the standards.
    Standards standards(e.db());
    for (const Case& c : cases) {
        SCOPED_TRACE((c.post + " " + c.month).toStdString());
        EXPECT_EQ(GetAllowanceAmount(standards, "00001", c.category, c.post, QString(), c.month),
                  c.allowance);
        EXPECT_EQ(GetRemoteAreaAllowance(standards, c.category, QString(c.post), c.month), c.remote);
    }
    EXPECT_TRUE(e.notifier.entries.isEmpty());
}

TEST(StandardEditors, AnAmountThatIsNoNumberIsRefused) {
    // Empty text and a leading point are accepted, while letters, two points, a minus sign or
    // non-digit text are refused. An accepted text is stored trimmed; a refused one leaves the
    // earlier 99.
    const QList<QPair<QString, bool>> cases = {{"1500", true},   {"12.5", true}, {"", true},
                                               {" 7 ", true},    {".5", true},   {"12a", false},
                                               {"1.2.3", false}, {"-5", false},  {"壹佰", false}};
    for (const auto& [text, ok] : cases) {
        SCOPED_TRACE(text.toStdString());
        Editors e;
        ASSERT_TRUE(e.remote.add("2011.07"));
        ASSERT_TRUE(e.remote.storeAmount({"2011.07", "公务员", "科员", "99"}));
        EXPECT_EQ(e.remote.storeAmount({"2011.07", "公务员", "科员", text}), ok);
        EXPECT_EQ(e.column("select 金额 from byjt where 职务='科员' and 职务类别='公务员'"),
                  ok ? text.trimmed() : QString("99"));
        EXPECT_EQ(e.notifier.texts().join('|'), ok ? "" : "请输入正确的金额！");
    }
}

TEST(StandardEditors, TheGridStoresARowByItsOwnKey) {
    Editors e;
    ASSERT_TRUE(e.allowance.add("2011.07", "文1"));
    StandardSource source(e.db(), StandardKind::Allowance());
    source.showMonth("2011.07");
    std::vector<gridlogic::LoadedRow> rows = source.load();
    ASSERT_EQ(rows.size(), 19u);
    // Index 8 is 公务员/科员, the ninth post in the kind's order.
    EXPECT_EQ(rows[8].cells, QStringList({"2011.07", "公务员", "科员", ""}));
    gridlogic::RowTexts row;
    // Grid rows carry one extra leading column before the four loaded texts, which puts the amount
    // at index 4.
    row.stored = QStringList{""} + rows[8].cells;
    row.cells = row.stored;
    row.cells[4] = "1500";
    // Columns 1-3 are locked; even if a text there differed, the row loaded is what is stored.
    row.cells[3] = "办事员";
    row.mark = gridlogic::RowMark::Edited;
    EXPECT_TRUE(source.check(row).passed());
    // The amount lands on 科员 despite the changed post cell, because the row's key comes from its
    // stored texts.
    source.store(row);
    EXPECT_EQ(e.column("select 职务||':'||津贴金额 from jtbt where 津贴金额<>''"), "科员:1500");
    row.cells[4] = "15x";
    // A non-number amount already fails the check, before any store.
    EXPECT_FALSE(source.check(row).passed());
    // The placeholder row of an empty list has no key and stores nothing.
    gridlogic::RowTexts placeholder;
    placeholder.cells = {"", "", "", "", "88"};
    placeholder.stored = {"", "", "", "", ""};
    source.store(placeholder);
    EXPECT_EQ(e.count("select count(*) from jtbt where 津贴金额='88'"), 0);
    // showAll loads every month; with one standard that is again 19 rows.
    source.showAll();
    EXPECT_EQ(source.load().size(), 19u);
}

TEST(StandardEditors, AFailingStatementLeavesNothing) {
    struct Case {
        const char* what;
        bool remote;
        bool remove;
        QString trigger;
    };
    // Each trigger aborts the last statement of an add, or any delete. The counts must then stay
    // at the seeded one document, 19 allowance rows and 40 remote rows, so rows written earlier by
    // the same call must not remain.
    const Case cases[] = {
        {"the last row of a new standard", false, false,
         "create trigger boom before insert on jtbt when new.职务='熟练期' begin select "
         "raise(abort,'写入失败'); end"},
        {"the last row of a new remote standard", true, false,
         "create trigger boom before insert on byjt when new.职务类别='事业普工' and new.职务='试用期' "
         "begin select raise(abort,'写入失败'); end"},
        {"deleting the rows of a standard", false, true,
         "create trigger boom before delete on jtbt begin select raise(abort,'写入失败'); end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editors e;
        ASSERT_TRUE(e.allowance.add("2010.01", "文0"));
        ASSERT_TRUE(e.remote.add("2010.01"));
        e.db().exec(c.trigger);
        AllowanceStandards& editor = c.remote ? e.remote : e.allowance;
        EXPECT_FALSE(c.remove ? editor.remove("2010.01") : editor.add("2011.07", "文1"));
        EXPECT_EQ(e.count("select count(*) from jtwj"), 1);
        EXPECT_EQ(e.count("select count(*) from jtbt"), 19);
        EXPECT_EQ(e.count("select count(*) from byjt"), 40);
        ASSERT_FALSE(e.notifier.entries.isEmpty());
        // The failure is reported under the notice title, with the database's abort text in the
        // message.
        EXPECT_EQ(e.notifier.entries.last().title, "提示信息");
        EXPECT_TRUE(e.notifier.entries.last().text.contains("写入失败"));
    }
}
