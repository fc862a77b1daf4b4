// Allowance look-ups: allowance standards, remote-area standards and special posts.

#include "AllowanceLookups.h"
#include "EngineFixture.h"
#include "Standards.h"
#include "TestDb.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

// Writes one jtbt standard row. An empty level means the standard carries no 岗位 condition.
void AddAllowance(Db& db, const QString& month, const QString& category, const QString& post,
                  const QVariant& amount, const QVariant& level = QString()) {
    InsertRow(db, u"jtbt"_s,
              {{u"执行年月"_s, month},
               {u"职务类别"_s, category},
               {u"职务"_s, post},
               {u"津贴金额"_s, amount},
               {u"岗位"_s, level}});
}

// Writes one byjt remote-area standard. This table keys its month as 执行日期, not 执行年月.
void AddRemote(Db& db, const QString& month, const QString& category, const QString& post,
               const QVariant& amount) {
    InsertRow(db, u"byjt"_s,
              {{u"执行日期"_s, month}, {u"职务类别"_s, category}, {u"职务"_s, post}, {u"金额"_s, amount}});
}

// 特殊津贴3 asked of the person's history and fresh standards.
QString SpecialPostAllowance(Db& db, const QString& key, const QString& postWage, const QString& gradeWage,
                             const QString& gradeKey, const QString& month) {
    // The lambda only forwards the wage, grade and month arguments to GetSpecialPostAllowance,
    // together with the standards and history AskStandards hands it for the key.
    return AskStandards(db, key, [&](Standards& standards, PersonHistory& person) {
        return GetSpecialPostAllowance(standards, person, postWage, gradeWage, gradeKey, month);
    });
}

class AllowanceTest : public ::testing::Test {
  protected:
    TempDb t;
    Db& db() { return t.db(); }
    // The standards as a new computation reads them: the rows added since are seen.
    Standards& standards() {
        // emplace destroys any earlier Standards and builds a new one over the database. Each call
        // therefore reads rows inserted since the previous call.
        m_standards.emplace(db());
        return *m_standards;
    }

  private:
    std::optional<Standards> m_standards;
};

} // namespace

// Each police rank maps to one administrative post. Texts that are not ranks, such as 科员 or the
// empty text, come back unchanged.
TEST(PoliceRankTest, RanksAreLookedUpAsAdministrativePosts) {
    const QPair<QString, QString> cases[] = {
        {u"一级警长"_s, u"县处级"_s},   {u"二级警长"_s, u"副县处级"_s}, {u"三级警长"_s, u"乡科级"_s},
        {u"四级警长"_s, u"副乡科级"_s}, {u"一级警员"_s, u"副乡科级"_s}, {u"二级警员"_s, u"科员"_s},
        {u"三级警员"_s, u"办事员"_s},   {u"科员"_s, u"科员"_s},         {u""_s, u""_s},
    };
    for (const auto& [rank, post] : cases)
        EXPECT_EQ(MapPoliceRank(rank), post) << rank.toStdString();
}

TEST_F(AllowanceTest, TheStandardInForceAtTheMonth) {
    AddAllowance(db(), u"2008.01"_s, u"公务员"_s, u"科员"_s, u"300"_s);
    AddAllowance(db(), u"2010.07"_s, u"公务员"_s, u"科员"_s, u"450"_s);
    AddAllowance(db(), u"2009.01"_s, u"公务员"_s, u"办事员"_s, u"999"_s); // another post
    AddAllowance(db(), u"2009.01"_s, u"事业管理"_s, u"科员"_s, u"888"_s); // another category
    const QPair<QString, QString> cases[] = {
        {u"2007.12"_s, u""_s},    {u"2008.01"_s, u"300"_s}, {u"2009.12"_s, u"300"_s},
        {u"2010.06"_s, u"300"_s}, {u"2010.07"_s, u"450"_s}, {u"2030.01"_s, u"450"_s},
    };
    for (const auto& [month, amount] : cases) {
        QString level;
        // level is passed by reference because the look-up may rewrite it. For these 公务员 rows it
        // stays empty.
        EXPECT_EQ(GetAllowanceAmount(standards(), u"00001"_s, u"公务员"_s, u"科员"_s, level, month), amount)
            << month.toStdString();
        EXPECT_EQ(level, u""_s);
    }
}

// The amount comes back as stored text, "300.50" and not a reformatted number. A NULL amount reads
// as empty.
TEST_F(AllowanceTest, AmountAsStoredAndNullAsEmpty) {
    AddAllowance(db(), u"2008.01"_s, u"公务员"_s, u"科员"_s, u"300.50"_s);
    AddAllowance(db(), u"2008.01"_s, u"公务员"_s, u"办事员"_s, QVariant());
    EXPECT_EQ(GetAllowanceAmount(standards(), u""_s, u"公务员"_s, u"科员"_s, u""_s, u"2008.01"_s),
              u"300.50"_s);
    EXPECT_EQ(GetAllowanceAmount(standards(), u""_s, u"公务员"_s, u"办事员"_s, u""_s, u"2008.01"_s), u""_s);
}

// 四级警长 is looked up as 副乡科级 in both tables. The row filed under the rank itself, with amount 1, is
// never chosen.
TEST_F(AllowanceTest, PoliceRankGetsTheAdministrativeAmount) {
    AddAllowance(db(), u"2008.01"_s, u"公务员"_s, u"副乡科级"_s, u"520"_s);
    AddAllowance(db(), u"2008.01"_s, u"公务员"_s, u"四级警长"_s, u"1"_s); // never read under the rank
    AddRemote(db(), u"2008.01"_s, u"公务员"_s, u"副乡科级"_s, u"120"_s);
    EXPECT_EQ(GetAllowanceAmount(standards(), u""_s, u"公务员"_s, u"四级警长"_s, u""_s, u"2009.01"_s),
              u"520"_s);
    QString post = u"四级警长"_s;
    EXPECT_EQ(GetRemoteAreaAllowance(standards(), u"公务员"_s, post, u"2009.01"_s), u"120"_s);
    // Unlike the entry-post filling below, the rank mapping works on a copy and leaves the
    // caller's post as it was.
    EXPECT_EQ(post, u"四级警长"_s); // the mapping does not reach the caller
}

// For 事业专技 a standard must match the level. An empty level is replaced by 10 and gets 610. Level 8
// gets 630 from the 2009.01 row, the newest on or before 2010.01. Level 12 finds nothing.
TEST_F(AllowanceTest, PostLevelConditionAndItsConversion) {
    AddAllowance(db(), u"2008.01"_s, u"事业专技"_s, u"中级"_s, u"610"_s, u"10"_s);
    AddAllowance(db(), u"2008.01"_s, u"事业专技"_s, u"中级"_s, u"590"_s, u"9"_s);
    AddAllowance(db(), u"2009.01"_s, u"事业专技"_s, u"中级"_s, u"630"_s, u"8"_s);
    AddAllowance(db(), u"2008.01"_s, u"公务员"_s, u"科员"_s, u"350"_s, u"7"_s);
    struct Case {
        QString category, post, level, amount, levelAfter;
    };
    const Case cases[] = {
        {u"事业专技"_s, u"中级"_s, u""_s, u"610"_s, u"10"_s}, // empty level becomes the post's level
        {u"事业专技"_s, u"中级"_s, u"9"_s, u"590"_s, u"9"_s},
        {u"事业专技"_s, u"中级"_s, u"8"_s, u"630"_s, u"8"_s},
        {u"事业专技"_s, u"中级"_s, u"12"_s, u""_s, u"12"_s},
        {u"公务员"_s, u"科员"_s, u""_s, u"350"_s, u""_s}, // no condition on 岗位
        {u"公务员"_s, u"科员"_s, u"6"_s, u""_s, u"6"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.category + u' ' + c.post + u' ' + c.level).toStdString());
        QString level = c.level;
        EXPECT_EQ(GetAllowanceAmount(standards(), u"00001"_s, c.category, c.post, level, u"2010.01"_s),
                  c.amount);
        EXPECT_EQ(level, c.levelAfter);
    }
}

TEST_F(AllowanceTest, LastStandardMonthOrTheMonthThatDoesNotExist) {
    // With an empty jtbt the answer is 2050.01. Otherwise it is the largest 执行年月, whatever the
    // insertion order: 2010.07 here although it was entered first.
    EXPECT_EQ(GetLastAllowanceStandardMonth(standards()), u"2050.01"_s);
    AddAllowance(db(), u"2010.07"_s, u"公务员"_s, u"科员"_s, u"450"_s);
    AddAllowance(db(), u"2008.01"_s, u"公务员"_s, u"科员"_s, u"300"_s);
    EXPECT_EQ(GetLastAllowanceStandardMonth(standards()), u"2010.07"_s);
}

// An empty post is replaced by the category's entry post, and that replacement is written back to
// the caller. 机关技工 gets 初级工, 事业专技 员级, 公务员 办事员 and 机关普工 普工. An unknown category stays empty.
TEST_F(AllowanceTest, RemoteAreaAllowanceWithEntryPostForAnEmptyPost) {
    AddRemote(db(), u"2006.07"_s, u"机关技工"_s, u"初级工"_s, u"80"_s);
    AddRemote(db(), u"2009.01"_s, u"机关技工"_s, u"初级工"_s, u"95"_s);
    AddRemote(db(), u"2006.07"_s, u"事业专技"_s, u"员级"_s, QVariant());
    AddRemote(db(), u"2006.07"_s, u"公务员"_s, u"办事员"_s, u"70"_s);
    struct Case {
        QString category, post, month, amount, postAfter;
    };
    const Case cases[] = {
        {u"机关技工"_s, u""_s, u"2008.12"_s, u"80"_s, u"初级工"_s},
        {u"机关技工"_s, u""_s, u"2009.01"_s, u"95"_s, u"初级工"_s},
        {u"机关技工"_s, u"技师"_s, u"2009.01"_s, u""_s, u"技师"_s},
        {u"机关技工"_s, u""_s, u"2006.06"_s, u""_s, u"初级工"_s},
        {u"事业专技"_s, u""_s, u"2009.01"_s, u""_s, u"员级"_s}, // NULL amount reads empty
        {u"公务员"_s, u""_s, u"2009.01"_s, u"70"_s, u"办事员"_s},
        {u"公务员"_s, u"三级警员"_s, u"2009.01"_s, u"70"_s, u"三级警员"_s},
        {u"机关普工"_s, u""_s, u"2009.01"_s, u""_s, u"普工"_s},
        {u"其他"_s, u""_s, u"2009.01"_s, u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.category + u' ' + c.post + u' ' + c.month).toStdString());
        QString post = c.post;
        EXPECT_EQ(GetRemoteAreaAllowance(standards(), c.category, post, c.month), c.amount);
        EXPECT_EQ(post, c.postAfter);
    }
}

// The newest standard on or before a month is the one the tables' own statement finds, over
// dates stored with blanks, unpadded, NULL, given as a number, beyond the basic plane and tied, with
// the standards' answers kept for a run and without.
TEST_F(AllowanceTest, NewestStandardOnOrBeforeAMonthAsTheTableFindsIt) {
    // Ten rows with amounts 100 to 1000 in insertion order. The two 2012.01 rows tie, so rowid
    // order makes 800, not 700, the answer for 2012.01. The byjt row of "2010.07 " alone has a
    // NULL amount.
    const QVariant dates[] = {
        u"2008.01"_s,         u" 2009.01"_s, u"2009.1"_s,  QVariant(),     u"2010.07 "_s,
        u"2011.\U00020000"_s, u"2012.01"_s,  u"2012.01"_s, QVariant(2007), u""_s};
    int amount = 100;
    for (const QVariant& d : dates) {
        // A number given is kept as its text by the text column.
        db().exec(
            u"insert into jtbt (执行年月, 职务类别, 职务, 津贴金额, 岗位) values (?, '公务员', '科员', ?, '9')"_s,
            {d, QString::number(amount)});
        db().exec(u"insert into byjt (执行日期, 职务类别, 职务, 金额) values (?, '公务员', '科员', ?)"_s,
                  {d, amount == 500 ? QVariant() : QVariant(QString::number(amount))});
        amount += 100;
    }
    const QString months[] = {u"2006.07"_s, u"2008.01"_s, u"2009.05"_s, u"2009.10"_s, u"2011.\uffff"_s,
                              u"2012.01"_s, u"2050.01"_s, u""_s,        u" "_s,       QString()};
    // Returns the first column of the first row, or a null QString when no row matches. Qt
    // compares a null QString equal to an empty one, so "not found" is the same answer either way.
    const auto tableAnswer = [&](const QString& sql, const QVariantList& values) {
        const RecordSet rs = db().query(sql, values);
        return rs.isEmpty() ? QString() : rs.first().text(rs.columns().first());
    };
    for (const bool kept : {false, true}) {
        // Kept: one set of answers for every month, as for a run; else fresh answers a question.
        Standards run(db());
        // When kept is set, one Standards object answers every month. Otherwise standards() is
        // rebuilt for each question.
        const auto answers = [&]() -> Standards& { return kept ? run : standards(); };
        for (const QString& m : months) {
            SCOPED_TRACE(m.toStdString() + (kept ? " kept" : ""));
            QString post = u"科员"_s;
            EXPECT_EQ(GetRemoteAreaAllowance(answers(), u"公务员"_s, post, m),
                      tableAnswer(u"select 金额 from byjt where 职务类别 = '公务员' and 职务 = '科员' and "
                                  u"执行日期 <= ? order by 执行日期 desc, rowid desc limit 1"_s,
                                  {m}));
            EXPECT_EQ(
                GetAllowanceAmount(answers(), u""_s, u"公务员"_s, u"科员"_s, u""_s, m),
                tableAnswer(u"select 津贴金额 from jtbt where 职务类别 = '公务员' and 职务 = '科员' and "
                            u"执行年月 <= ? order by 执行年月 desc, rowid desc limit 1"_s,
                            {m}));
            EXPECT_EQ(
                GetAllowanceAmount(answers(), u""_s, u"公务员"_s, u"科员"_s, u"9"_s, m),
                tableAnswer(u"select 津贴金额 from jtbt where 职务类别 = '公务员' and 职务 = '科员' and "
                            u"执行年月 <= ? and 岗位 = '9' order by 执行年月 desc, rowid desc limit 1"_s,
                            {m}));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Special posts

TEST(SpecialPostTest, KindRateAndTeacherNurseColumnByStoredValueAndCategory) {
    // Each case gets its own database. The stored value sits on the later of two career records,
    // so that value is the one read.
    struct Case {
        QVariant stored;
        QString category;
        QString kind;
        bool earns;
        QString rate;
    };
    const Case cases[] = {
        {u"是"_s, u"公务员"_s, u"教护"_s, true, u"0"_s},
        {u"教护"_s, u"事业专技"_s, u"教护"_s, true, u"0"_s},
        {u" 教护 "_s, u"事业专技"_s, u"教护"_s, true, u"0"_s},
        {u"教护"_s, u"事业技工"_s, u"教护"_s, true, u"0"_s},
        {u"特教"_s, u"事业专技"_s, u"特教"_s, true, u"0.15"_s},
        {u"特教"_s, u"事业技工"_s, u"特教"_s, false, u"0.15"_s},
        {u"特教"_s, u"事业普工"_s, u"特教"_s, false, u"0.15"_s},
        {u"农林水"_s, u"公务员"_s, u"农林水"_s, false, u"1"_s},
        {u"否"_s, u"公务员"_s, u""_s, false, u"0"_s},
        {u""_s, u"公务员"_s, u""_s, false, u"0"_s},
        {QVariant(), u"公务员"_s, u""_s, false, u"0"_s},
        {u"其他"_s, u"公务员"_s, u""_s, false, u"0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.stored.toString() + u' ' + c.category).toStdString());
        TempDb t;
        PersonBuilder(t.db(), u"00001"_s)
            .career(u"2006.07"_s, u"职务变动"_s, c.category, u"科员"_s, {{u"特殊岗位"_s, u"否"_s}})
            .career(u"2008.01"_s, u"职务变动"_s, c.category, u"科员"_s, {{u"特殊岗位"_s, c.stored}})
            .save();
        EXPECT_EQ(Ask(t.db(), u"00001"_s, GetSpecialPostKind), c.kind);
        EXPECT_EQ(Ask(t.db(), u"00001"_s, EarnsTeacherNurseAllowance), c.earns);
        EXPECT_EQ(Ask(t.db(), u"00001"_s, GetSpecialPostRate).toPlain(), c.rate);
    }
}

// The newest record by date counts, not the one entered last. The 2010.01 record with 否 wins over
// the 2008.01 特教 record entered after it.
TEST_F(AllowanceTest, OnlyTheNewestCareerRecordCounts) {
    PersonBuilder(db(), u"00001"_s)
        .career(u"2010.01"_s, u"职务变动"_s, u"公务员"_s, u"科员"_s, {{u"特殊岗位"_s, u"否"_s}})
        .career(u"2008.01"_s, u"新参加工作"_s, u"公务员"_s, u"科员"_s, {{u"特殊岗位"_s, u"特教"_s}})
        .save();
    EXPECT_EQ(Ask(db(), u"00001"_s, GetSpecialPostKind), u""_s);
    EXPECT_FALSE(Ask(db(), u"00001"_s, EarnsTeacherNurseAllowance));
    EXPECT_EQ(SpecialPostAllowance(db(), u"00001"_s, u"1000"_s, u"1000"_s, u"20.4"_s, u""_s), u""_s);
}

TEST_F(AllowanceTest, NoCareerRecordEarnsNothing) {
    PersonBuilder(db(), u"00001"_s).save();
    EXPECT_EQ(Ask(db(), u"00001"_s, GetSpecialPostKind), u""_s);
    EXPECT_FALSE(Ask(db(), u"00001"_s, EarnsTeacherNurseAllowance));
    // With no career record the rate is zero and the allowance text is empty.
    EXPECT_TRUE(Ask(db(), u"00001"_s, GetSpecialPostRate).isZero());
    EXPECT_EQ(SpecialPostAllowance(db(), u"00001"_s, u"1005"_s, u"1230"_s, u"20.4"_s, u""_s), u""_s);
}

// 特教 pays 15 % of the post wage plus the grade wage, rounded up to a whole number. For example,
// (1005 + 1230) × 0.15 = 335.25 gives 336, and 100.01 × 0.15 = 15.0015 gives 16. 农林水 pays the next
// grade step's wage minus the handed-in grade wage.
TEST(SpecialPostAllowanceTest, FifteenPercentRoundedUpOrTheNextStep) {
    struct Case {
        const char* name;
        QString special, category, post, postWage, gradeWage, key, allowance;
    };
    const Case cases[] = {
        {"特教 rounded up", u"特教"_s, u"公务员"_s, u"科员"_s, u"1005"_s, u"1230"_s, u"20.4"_s, u"336"_s},
        {"特教 exact", u"特教"_s, u"公务员"_s, u"科员"_s, u"1000"_s, u"1000"_s, u"20.4"_s, u"300"_s},
        {"特教 with cents", u"特教"_s, u"公务员"_s, u"科员"_s, u"100.01"_s, u""_s, u""_s, u"16"_s},
        {"特教 for 事业技工", u"特教"_s, u"事业技工"_s, u"技师"_s, u"690"_s, u"112"_s, u"5"_s, u"121"_s},
        // 20.5 is 551 + 4 x 45 = 731; 20.4 is 686.
        {"农林水 公务员", u"农林水"_s, u"公务员"_s, u"科员"_s, u"380"_s, u"686"_s, u"20.4"_s, u"45"_s},
        {"农林水 step 10", u"农林水"_s, u"公务员"_s, u"科员"_s, u"380"_s, u"1043"_s, u"19.10"_s, u"49"_s},
        {"农林水 薪级", u"农林水"_s, u"事业管理"_s, u"科员"_s, u"590"_s, u"125"_s, u"5"_s, u"12"_s},
        {"农林水 handed-in wage differs", u"农林水"_s, u"事业管理"_s, u"科员"_s, u"590"_s, u"130.5"_s, u"5"_s,
         u"6.5"_s},
        // No step 7 of 级别 27: nothing rather than minus the grade wage.
        {"农林水 last step", u"农林水"_s, u"公务员"_s, u"办事员"_s, u"340"_s, u"420"_s, u"27.6"_s, u""_s},
        {"教护", u"教护"_s, u"公务员"_s, u"科员"_s, u"1005"_s, u"1230"_s, u"20.4"_s, u""_s},
        {"是", u"是"_s, u"公务员"_s, u"科员"_s, u"1005"_s, u"1230"_s, u"20.4"_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDb t;
        PersonBuilder(t.db(), u"00001"_s)
            .career(u"2008.01"_s, u"职务变动"_s, c.category, c.post, {{u"特殊岗位"_s, c.special}})
            .save();
        EXPECT_EQ(SpecialPostAllowance(t.db(), u"00001"_s, c.postWage, c.gradeWage, c.key, u"2009.01"_s),
                  c.allowance);
    }
}

TEST(SpecialPostKindTest, TextsOfTheKinds) {
    // "是" reads as the 教护 kind. "否" reads as no kind, whose text is empty.
    EXPECT_EQ(SpecialPostKindText(ReadSpecialPostKind(u"是"_s)), u"教护"_s);
    EXPECT_EQ(SpecialPostKindText(ReadSpecialPostKind(u"特教"_s)), u"特教"_s);
    EXPECT_EQ(SpecialPostKindText(ReadSpecialPostKind(u"农林水"_s)), u"农林水"_s);
    EXPECT_EQ(SpecialPostKindText(ReadSpecialPostKind(u"否"_s)), u""_s);
}
