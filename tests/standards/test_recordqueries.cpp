// Record queries: education, start month, service years, appraisals, category changes, the
// newest salary change, and the small arithmetic helpers.

#include "EngineFixture.h"
#include "RecordQueries.h"
#include "TestDb.h"
#include "Vocabulary.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

// Fixture for the database tests. appraisalYears turns one person's appraisals into a single text,
// so a test can compare the whole set in one assertion.
class RecordQueryTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each TEST_F, so each test gets its own TempDb instance
    // rather than sharing one across the file.
    TempDb t;
    Db& db() { return t.db(); }
    // Rows are sorted by year and then by result before group_concat joins them, so the text does
    // not depend on insertion order: for 00001 in the start-month test it reads
    // "2008不定等次,2008合格,2009不定等次".
    QString appraisalYears(const QString& key) {
        return db()
            .scalar(u"select group_concat(考核年度 || 考核结果, ',') from "
                    u"(select 考核年度, 考核结果 from khb where 序号 = ? order by 考核年度, 考核结果)"_s,
                    {key})
            .toString();
    }
};

} // namespace

// Every spelling of a degree, short or long, must share its rung; text outside the ladder, such as
// 小学, and the empty text both fall to 0.
TEST(EducationLadderTest, RungsOfTheLadder) {
    const QPair<QString, int> cases[] = {
        {u"初中"_s, 1},     {u"高中"_s, 2},       {u"中专"_s, 2},       {u"专科"_s, 3},
        {u"大学专科"_s, 3}, {u"本科"_s, 4},       {u"大学本科"_s, 4},   {u"双学士"_s, 5},
        {u"研究生班"_s, 5}, {u"硕士"_s, 6},       {u"硕士研究生"_s, 6}, {u"研究生"_s, 6},
        {u"博士"_s, 7},     {u"博士研究生"_s, 7}, {u"小学"_s, 0},       {u""_s, 0},
    };
    // The education text is streamed after the expectation, so a failing case names its input.
    for (const auto& [education, rung] : cases)
        EXPECT_EQ(EducationRung(education), rung) << education.toStdString();
}

// Each appraisal result is checked against all three predicates at once, so a result moved between
// groups fails here.
TEST(AppraisalSetTest, WeakPassedAndFailedStartYear) {
    struct Case {
        QString result;
        bool weak, passed, failedStart;
    };
    // The three failing results, 不定等次 among them, are weak and mark a failed start year but do not
    // pass. The two 基本 results are weak only. The empty result is none of the three.
    const Case cases[] = {
        {u"优秀"_s, false, true, false},     {u"称职"_s, false, true, false},
        {u"合格"_s, false, true, false},     {u"基本称职"_s, true, false, false},
        {u"基本合格"_s, true, false, false}, {u"不称职"_s, true, false, true},
        {u"不合格"_s, true, false, true},    {u"不定等次"_s, true, false, true},
        {u""_s, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vocab::IsWeakAppraisal(c.result), c.weak) << c.result.toStdString();
        EXPECT_EQ(vocab::IsPassedAppraisal(c.result), c.passed) << c.result.toStdString();
        EXPECT_EQ(vocab::IsFailedStartYearAppraisal(c.result), c.failedStart) << c.result.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// Education

TEST_F(RecordQueryTest, EducationAtAMonthAndTheNewest) {
    // Entered newest first: the order of graduation decides, not the order of entry.
    PersonBuilder(db(), u"00001"_s)
        .education(u"2009.07"_s, u"硕士"_s)
        .education(u"2001.07"_s, u" 本科 "_s)
        .save();
    // 00002 has a single education record, which is the case where GetLatestGraduationIfSeveral
    // must stay empty.
    PersonBuilder(db(), u"00002"_s).education(u"2003.07"_s, u"博士"_s).save();
    // Before the first graduation (2001.06) the answer is 初中. A month equal to a graduation month
    // already counts that education. The padded " 本科 " must come back trimmed.
    const QPair<QString, QString> cases[] = {
        {u"2001.06"_s, u"初中"_s}, {u"2001.07"_s, u"本科"_s}, {u"2006.07"_s, u"本科"_s},
        {u"2009.07"_s, u"硕士"_s}, {u"2020.01"_s, u"硕士"_s},
    };
    for (const auto& [month, education] : cases)
        EXPECT_EQ(Ask(db(), u"00001"_s, GetEducationAt, month), education) << month.toStdString();
    EXPECT_EQ(Ask(db(), u"00001"_s, GetLatestEducation), u"硕士"_s);
    EXPECT_EQ(Ask(db(), u"00001"_s, GetLatestGraduationIfSeveral), u"2009.07"_s);
    EXPECT_EQ(Ask(db(), u"00002"_s, GetLatestGraduationIfSeveral), u""_s); // one record only
    EXPECT_EQ(Ask(db(), u"00003"_s, GetLatestEducation), u"初中"_s);       // none
    EXPECT_EQ(Ask(db(), u"00003"_s, GetLatestGraduationIfSeveral), u""_s);
}

// An empty or NULL 学历 on the newest record makes the latest education 初中. A month before that
// record still finds the earlier 本科.
TEST_F(RecordQueryTest, EmptyNewestEducationCountsAsFirstSchool) {
    PersonBuilder(db(), u"00001"_s).education(u"2001.07"_s, u"本科"_s).education(u"2005.07"_s, u""_s).save();
    // The NULL 学历 is written by hand, next to the empty text of 00001, so both forms of a missing
    // education are covered.
    InsertRow(db(), u"xlb"_s,
              {{u"序号"_s, u"00002"_s}, {u"毕业年月"_s, u"2001.07"_s}, {u"学历"_s, QVariant()}});
    EXPECT_EQ(Ask(db(), u"00001"_s, GetLatestEducation), u"初中"_s);
    EXPECT_EQ(Ask(db(), u"00001"_s, GetEducationAt, u"2004.01"_s), u"本科"_s);
    EXPECT_EQ(Ask(db(), u"00002"_s, GetLatestEducation), u"初中"_s);
}

// ---------------------------------------------------------------------------------------------
// Start month

// Reading the start month writes nothing; the 不定等次 appraisal of the start year is deleted by
// its own call, from the tables (a window, a printed form) or from a computation's history.
TEST_F(RecordQueryTest, StartMonthIsReadAloneAndTheUndecidedAppraisalRemovedApart) {
    // The same checks run twice: once removing through the tables, once through a computation's
    // history.
    for (const bool fromHistory : {false, true}) {
        SCOPED_TRACE(fromHistory ? "history" : "tables");
        // khb and jlb are emptied before each pass, so the second pass starts from the same rows
        // as the first.
        db().exec(u"delete from khb"_s);
        db().exec(u"delete from jlb"_s);
        // The new-hire record is entered after the later post change; its month 2008.09 is still
        // the start. The year 2008 holds both a 不定等次 and a 合格, and 2009 holds a 不定等次 outside the
        // start year.
        PersonBuilder(db(), u"00001"_s)
            .career(u"2010.01"_s, u"职务变动"_s, u"公务员"_s, u"科员"_s)
            .career(u"2008.09"_s, u"新参加工作"_s, u"公务员"_s, u""_s)
            .appraisal(u"2008"_s, u"不定等次"_s)
            .appraisal(u"2008"_s, u"合格"_s)
            .appraisal(u"2009"_s, u"不定等次"_s)
            .save();
        // 00002 has a 2008 不定等次 but is never asked about; its row shows that the removal stays
        // within one person.
        PersonBuilder(db(), u"00002"_s).appraisal(u"2008"_s, u"不定等次"_s).save();
        // The direct call and the Ask route must agree on the month.
        EXPECT_EQ(GetStartWorkMonth(db(), u"00001"_s), u"2008.09"_s);
        EXPECT_EQ(Ask(db(), u"00001"_s, GetStartWorkMonth), u"2008.09"_s);
        EXPECT_EQ(appraisalYears(u"00001"_s), u"2008不定等次,2008合格,2009不定等次"_s)
            << "the question writes nothing";
        // In the history pass the removal runs on the PersonHistory that AskStandards passes to
        // the lambda. The checks that follow read khb, so that route must also reach the table.
        const auto remove = [&] {
            if (fromHistory)
                AskStandards(db(), u"00001"_s, [](Standards&, PersonHistory& person) {
                    RemoveStartYearUndeterminedAppraisal(person);
                });
            else
                RemoveStartYearUndeterminedAppraisal(db(), u"00001"_s);
        };
        remove();
        // The start year is 2008, from 2008.09. So only 2008's 不定等次 goes; 2008's 合格 and 2009's
        // 不定等次 stay.
        EXPECT_EQ(appraisalYears(u"00001"_s), u"2008合格,2009不定等次"_s);
        EXPECT_EQ(appraisalYears(u"00002"_s), u"2008不定等次"_s); // another person's stays
        // A second call finds nothing more to delete.
        remove();
        // A repeated removal leaves the rows as they were, and the start month still reads the
        // same.
        EXPECT_EQ(appraisalYears(u"00001"_s), u"2008合格,2009不定等次"_s);
        EXPECT_EQ(GetStartWorkMonth(db(), u"00001"_s), u"2008.09"_s);
    }
}

// Each case gets its own TempDb, so the career rows of one case cannot change another's start
// month.
TEST_F(RecordQueryTest, StartMonthOnlyFromAFirstNewHireRecord) {
    struct Case {
        const char* name;
        QStringList months, reasons;
        QString start;
    };
    // Only the first dated career record can give the start. In "first is a post change" the later
    // new-hire record at 2008.09 is ignored. Blank months, like empty and NULL ones, are skipped.
    const Case cases[] = {
        {"first is a post change", {u"2006.07"_s, u"2008.09"_s}, {u"职务变动"_s, u"新参加工作"_s}, kNoMonth},
        {"no career record", {}, {}, kNoMonth},
        {"reason with blanks", {u"2008.09"_s}, {u" 新参加工作 "_s}, u"2008.09"_s},
        // A row without a month tells nothing about the start and is passed over.
        {"an empty month first", {u""_s, u"2008.09"_s}, {u"职务变动"_s, u"新参加工作"_s}, u"2008.09"_s},
        {"a blank month first", {u"  "_s, u"2008.09"_s}, {u"新参加工作"_s, u"新参加工作"_s}, u"2008.09"_s},
        {"a NULL month first", {u"<null>"_s, u"2008.09"_s}, {u"职务变动"_s, u"新参加工作"_s}, u"2008.09"_s},
        {"only month-less rows", {u""_s, u"<null>"_s}, {u"新参加工作"_s, u"新参加工作"_s}, kNoMonth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDb t2;
        PersonBuilder p(t2.db(), u"00001"_s);
        for (int i = 0; i < c.months.size(); ++i) {
            // "<null>" in a case stands for a NULL 变化年月, written through the extra Fields. "" and
            // "  " are stored as the texts they are.
            const bool null = c.months[i] == u"<null>"_s;
            p.career(null ? QString() : c.months[i], c.reasons[i], u"公务员"_s, u"科员"_s,
                     null ? Fields{{u"变化年月"_s, QVariant()}} : Fields{});
        }
        // Appraisals in 2006 and 2008 give the removal something to delete whichever start month a
        // case finds.
        p.appraisal(u"2006"_s, u"不定等次"_s).appraisal(u"2008"_s, u"不定等次"_s).save();
        EXPECT_EQ(GetStartWorkMonth(t2.db(), u"00001"_s), c.start);
        EXPECT_EQ(Ask(t2.db(), u"00001"_s, GetStartWorkMonth), c.start);
        // Reading the start month, by either route, must leave both appraisals in place.
        EXPECT_EQ(t2->scalar(u"select count(*) from khb"_s).toInt(), 2);
        // The removal of the start year's 不定等次 appraisal goes by the same start month.
        RemoveStartYearUndeterminedAppraisal(t2.db(), u"00001"_s);
        const int left = t2->scalar(u"select count(*) from khb"_s).toInt();
        // A start of 2008.09 removes the 2008 appraisal and leaves one. Without a start month
        // nothing is removed and two remain.
        EXPECT_EQ(left, c.start == kNoMonth ? 2 : 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Service years

TEST(SchoolingAdjustmentTest, RunningSumRoundedToEvenLessDeductedYears) {
    // deducted is a QVariant so that an empty text, a NULL and a number can all be tried.
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> schooling; // 学制, 套改学年 in order of graduation
        QVariant deducted;
        int adjustment;
    };
    // Traces: "3 and 2 less 1" sums to 5, less 1 gives 4. "deducted rounded to even" is 4 less 2.5
    // rounded to 2, giving 2. With no schooling, a deduction of 3 gives -3. Only rows marked 是
    // enter the sum.
    const Case cases[] = {
        {"2.5 then 1.5", {{u"2.5"_s, u"是"_s}, {u"1.5"_s, u"是"_s}}, u""_s, 4}, // 2, then 3.5 -> 4
        {"1.5 then 2.5", {{u"1.5"_s, u"是"_s}, {u"2.5"_s, u"是"_s}}, u""_s, 4}, // 2, then 4.5 -> 4
        {"0.5 then 0.5", {{u"0.5"_s, u"是"_s}, {u"0.5"_s, u"是"_s}}, u""_s, 0}, // 0, then 0.5 -> 0
        {"3 and 2 less 1", {{u"3"_s, u"是"_s}, {u"2"_s, u"是"_s}}, u"1"_s, 4},
        {"only 套改学年 是 counts", {{u"3"_s, u"否"_s}, {u"2"_s, u"是"_s}}, QVariant(), 2},
        {"deducted rounded to even", {{u"4"_s, u"是"_s}}, u"2.5"_s, 2},
        {"deducted beyond schooling", {}, u"3"_s, -3},
        {"nothing", {}, QVariant(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDb t;
        PersonBuilder p(t.db(), u"00001"_s);
        // Graduations are dated 1985.07, 1986.07 and so on, so list order is graduation order,
        // which the running sum depends on.
        int year = 1985;
        for (const auto& [years, counts] : c.schooling)
            p.education(QString::number(year++) + u".07"_s, u"本科"_s, years, counts);
        // 扣减年限 is written even when the case holds a NULL QVariant.
        p.staff({{u"扣减年限"_s, c.deducted}}).save();
        EXPECT_EQ(Ask(t.db(), u"00001"_s, GetSchoolingAdjustment), c.adjustment);
    }
}

TEST_F(RecordQueryTest, CreditedServiceYearsOfTheWorkedExample) {
    // Work began 1990.09; schooling 3 and 2 years that count; 1 year deducted; weak years 1995
    // and 2008: at 2006, 2006 - 1990 + 1 + (5 - 1) - 1 = 20.
    PersonBuilder(db(), u"00001"_s)
        .career(u"1990.09"_s, u"新参加工作"_s, u"公务员"_s, u"科员"_s)
        .career(u"1996.01"_s, u"职务变动"_s, u"公务员"_s, u"乡科级"_s)
        .education(u"1987.07"_s, u"中专"_s, u"3"_s, u"是"_s)
        .education(u"1995.07"_s, u"专科"_s, u"2"_s, u"是"_s)
        .appraisal(u"1995"_s, u"基本称职"_s)
        .appraisal(u"1996"_s, u"优秀"_s)
        .appraisal(u"2008"_s, u"不称职"_s)
        .staff({{u"扣减年限"_s, u"1"_s}})
        .save();
    // 2006 - 1990 + 1 = 17, plus the adjustment 4, gives 21. The credited count takes off the one
    // weak year before 2006 (1995), giving 20.
    EXPECT_EQ(GetServiceYears(db(), u"00001"_s, u"2006"_s), u"21"_s);
    EXPECT_EQ(GetCreditedServiceYears(db(), u"00001"_s, u"2006"_s), u"20"_s);
    // 2008 gives 17 + 2 + 4 = 23, less 1995 only, which is 22. At 2009 the total is 24, less 1995
    // and 2008, still 22.
    EXPECT_EQ(GetCreditedServiceYears(db(), u"00001"_s, u"2008"_s), u"22"_s); // 2008 itself not yet
    EXPECT_EQ(GetCreditedServiceYears(db(), u"00001"_s, u"2009"_s), u"22"_s);
}

// The weak years of 00001 are 2004, 2005 and 2006. 2005's 优秀 is not weak, and 00002's 不称职 never
// counts for 00001.
TEST_F(RecordQueryTest, WeakAppraisalsBeforeTheYearOnly) {
    PersonBuilder(db(), u"00001"_s)
        .appraisal(u"2004"_s, u"不合格"_s)
        .appraisal(u"2005"_s, u"基本合格"_s)
        .appraisal(u"2005"_s, u"优秀"_s)
        .appraisal(u"2006"_s, u"不定等次"_s)
        .save();
    PersonBuilder(db(), u"00002"_s).appraisal(u"2001"_s, u"不称职"_s).save();
    // An appraisal stored without a year belongs to no year, so it is never "before" one.
    InsertRow(db(), u"khb"_s,
              {{u"序号"_s, u"00001"_s}, {u"考核年度"_s, QVariant()}, {u"考核结果"_s, u"不称职"_s}});
    // The year itself is excluded: 2004 gives 0. 2005 counts 2004. 2006 adds 2005's 基本合格. 2007
    // adds 2006's 不定等次. 1999 precedes them all.
    const QPair<QString, int> cases[] = {
        {u"2004"_s, 0}, {u"2005"_s, 1}, {u"2006"_s, 2}, {u"2007"_s, 3}, {u"1999"_s, 0},
    };
    for (const auto& [year, count] : cases)
        EXPECT_EQ(Ask(db(), u"00001"_s, CountWeakAppraisalsBefore, year), count) << year.toStdString();
}

// 00001 has only a post change. 00002 has a new-hire record with an empty month. Both must give
// the empty text from both functions.
TEST_F(RecordQueryTest, ServiceYearsNeedAStartToCountFrom) {
    // No new-hire record, or one without a month: nothing to count from (never "year 0").
    PersonBuilder(db(), u"00001"_s).career(u"1995.01"_s, u"职务变动"_s, u"公务员"_s, u"科员"_s).save();
    PersonBuilder(db(), u"00002"_s).career(u""_s, u"新参加工作"_s, u"公务员"_s, u"科员"_s).save();
    for (const QString& key : {u"00001"_s, u"00002"_s}) {
        EXPECT_EQ(GetServiceYears(db(), key, u"2006"_s), u""_s) << key.toStdString();
        EXPECT_EQ(GetCreditedServiceYears(db(), key, u"2006"_s), u""_s) << key.toStdString();
    }
    // The earliest of several new-hire records counts, and it need not be the first record.
    PersonBuilder(db(), u"00003"_s)
        .career(u"1999.01"_s, u"新参加工作"_s, u"公务员"_s, u"科员"_s)
        .career(u"1997.03"_s, u"新参加工作"_s, u"公务员"_s, u"科员"_s)
        .career(u"1996.01"_s, u"职务变动"_s, u"公务员"_s, u"科员"_s)
        .save();
    // Counted from 1997.03, the earlier new-hire record, not from the 1996.01 post change: 2006 -
    // 1997 + 1 = 10.
    EXPECT_EQ(GetServiceYears(db(), u"00003"_s, u"2006"_s), u"10"_s);
}

TEST_F(RecordQueryTest, YearsInTheCurrentPost) {
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> careers; // month, reason; the post is 科员 unless the reason says
        QString confirmationMonth;              // a 转正定级 salary change, or empty
        std::optional<int> years;
    };
    // Traces to 2010: 2001.01 gives 10. 2004.03 gives 7. The 2002.08 confirmation gives 9. A post
    // from 2011 gives 0. Nothing gives nullopt. None expects 12, the value the 1999.07 new-hire
    // record would give.
    const Case cases[] = {
        {"first post change", {{u"2001.01"_s, u"职务变动"_s}, {u"2004.03"_s, u"职务变动"_s}}, u""_s, 10},
        {"reward and fixed steps skipped",
         {{u"2001.01"_s, u"奖励"_s}, {u"2003.01"_s, u"浮转固"_s}, {u"2004.03"_s, u"职务变动"_s}},
         u""_s,
         7},
        {"without a month skipped", {{u""_s, u"职务变动"_s}, {u"2004.03"_s, u"职务变动"_s}}, u""_s, 7},
        {"confirmation instead", {{u"2001.01"_s, u"奖励"_s}}, u"2002.08"_s, 9},
        {"neither", {}, u""_s, std::nullopt},
        {"a post starting next year", {{u"2011.03"_s, u"职务变动"_s}}, u""_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDb t2;
        PersonBuilder p(t2.db(), u"00001"_s);
        // The current post is 科员, while the new-hire record is for 办事员, so that first record never
        // decides the years.
        p.category(u"公务员"_s, u"科员"_s);
        p.career(u"1999.07"_s, u"新参加工作"_s, u"公务员"_s, u"办事员"_s);
        for (const auto& [month, reason] : c.careers)
            p.career(month, reason, u"公务员"_s, u"科员"_s);
        if (!c.confirmationMonth.isEmpty()) p.salary(c.confirmationMonth, u"转正定级"_s, {});
        p.save();
        EXPECT_EQ(GetYearsInCurrentPost(t2.db(), u"00001"_s, u"2010"_s), c.years);
    }
}

// ---------------------------------------------------------------------------------------------
// Category change and newest salary change

TEST_F(RecordQueryTest, CategoryChangedBetweenTheTwoNewestRecords) {
    struct Case {
        const char* name;
        QStringList categories; // in month order
        bool changed;
    };
    const Case cases[] = {
        {"one record", {u"公务员"_s}, false},
        {"same category", {u"公务员"_s, u"公务员"_s}, false},
        {"changed", {u"公务员"_s, u"事业管理"_s}, true},
        {"changed before, not now", {u"公务员"_s, u"事业管理"_s, u"事业管理"_s}, false},
        {"blank differs", {u"公务员"_s, u"公务员 "_s}, true},
        {"none", {}, false},
    };
    // n numbers the cases, so each case saves a different person in the shared fixture database.
    int n = 0;
    for (const auto& c : cases) {
        // rightJustified pads with zeros to five characters: case 3 becomes "00003".
        const QString key = QString::number(++n).rightJustified(5, u'0');
        PersonBuilder p(db(), key);
        // Entered newest first, so that month order and entry order disagree.
        for (int i = int(c.categories.size()) - 1; i >= 0; --i)
            p.career(QString::number(2001 + i) + u".01"_s, u"职务变动"_s, c.categories[i], u"科员"_s);
        p.save();
        // Only the two newest by month are compared. "changed before, not now" ends with two 事业管理
        // records, so it gives false. "blank differs" shows that categories are compared without
        // trimming.
        EXPECT_EQ(Ask(db(), key, HasCategoryChanged), c.changed) << c.name;
    }
}

// The months are entered out of order, so the answer must come from the greatest month, not from
// the last row entered.
TEST_F(RecordQueryTest, LastChangeMonthIsTheGreatestMonth) {
    PersonBuilder(db(), u"00001"_s)
        .salary(u"2006.07"_s, u"2006套改"_s, {})
        .salary(u"2010.01"_s, u"正常晋档"_s, {})
        .salary(u"2008.01"_s, u"正常晋档"_s, {})
        .save();
    // A person saved without salary records gives the empty text.
    PersonBuilder(db(), u"00002"_s).save();
    EXPECT_EQ(Ask(db(), u"00001"_s, GetLastChangeMonth), u"2010.01"_s);
    EXPECT_EQ(Ask(db(), u"00002"_s, GetLastChangeMonth), u""_s);
}

// ---------------------------------------------------------------------------------------------
// Arithmetic helpers

TEST(ArithmeticTest, CeilIntRoundsUp) {
    // The result is rounded towards positive infinity: -1.5 gives -1 and -0.5 gives 0. The empty
    // text gives 0, and any positive fraction, even 0.000001, adds one.
    const QPair<QString, int> cases[] = {
        {u"223.5"_s, 224}, {u"224"_s, 224},    {u"-1.5"_s, -1}, {u"0.1"_s, 1},         {u"0"_s, 0},
        {u""_s, 0},        {u"335.25"_s, 336}, {u"-0.5"_s, 0},  {u"40000.2"_s, 40001}, {u"0.000001"_s, 1},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(rounding::CeilInt(value), expected) << value.toStdString();
    // 33525 cents is 335.25, which gives the same 336 as the text form.
    EXPECT_EQ(rounding::CeilInt(Amount::fromCents(33525)), 336);
}

TEST(ArithmeticTest, BlankIfZero) {
    // Zero in any written form, "0" or "0.00", gives the empty text. Other texts come back as
    // written, so "12.50" keeps its trailing zero.
    const QPair<QString, QString> cases[] = {
        {u""_s, u""_s},           {u"0"_s, u""_s},    {u"0.00"_s, u""_s},
        {u"12.50"_s, u"12.50"_s}, {u"-3"_s, u"-3"_s}, {u"0.01"_s, u"0.01"_s},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(BlankIfZero(value), expected) << value.toStdString();
    // The QVariant forms: a null and an int 0 are blank, a double 12.5 prints as "12.5", and a
    // plain char string passes through.
    EXPECT_EQ(BlankIfZero(QVariant()), u""_s);
    EXPECT_EQ(BlankIfZero(QVariant(0)), u""_s);
    EXPECT_EQ(BlankIfZero(QVariant(12.5)), u"12.5"_s);
    EXPECT_EQ(BlankIfZero("7"), u"7"_s);
}

TEST(ArithmeticTest, AddMonthsAcrossYearEnds) {
    struct Case {
        QString month;
        int n;
        QString expected;
    };
    // Carry across years: "2006.12" + 13 is 25 months counted from 2006.01, giving 2008.01. The
    // month always keeps two digits.
    const Case cases[] = {
        {u"2006.07"_s, 1, u"2006.08"_s},  {u"2006.12"_s, 1, u"2007.01"_s},  {u"2006.07"_s, 24, u"2008.07"_s},
        {u"2006.12"_s, 13, u"2008.01"_s}, {u"2006.07"_s, 0, u"2006.07"_s},  {u"2006.12"_s, 24, u"2008.12"_s},
        {u"2006.01"_s, 11, u"2006.12"_s}, {u"2006.01"_s, 12, u"2007.01"_s}, {u"2006.06"_s, 19, u"2008.01"_s},
    };
    // Month and count are both streamed, so a failure shows the whole sum.
    for (const auto& c : cases)
        EXPECT_EQ(AddMonths(c.month, c.n), c.expected) << c.month.toStdString() << " + " << c.n;
}
