// A person's history in memory must answer every question and take every write exactly as the
// tables do through the record layer: two identical databases get the same writes, one through
// the tables, one through a history written back at the end, and every answer on the way and the
// rows at the end must agree. The stored data is chosen to catch the places where memory and SQL
// part easily: blanks around months and reasons, NULL against the empty text, rows of one month
// ordered by their numeric 合计, trailing blanks a write cuts, and another person's rows.

#include "EngineContext.h"
#include "PersonHistory.h"
#include "TestDb.h"
#include "Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

// The person under test. 00002 is stored beside it, so any question or write that strays across
// keys changes the answers.
const QString kKey = u"00001"_s;

// Stores one person's rows in dab, gzbd, jlb, khb and xlb. The name in dab has blanks on both
// sides.
void storePerson(Db& db, const QString& key, const QString& unit) {
    InsertRow(db, u"dab"_s,
              {{u"序号"_s, key},
               {u"单位编号"_s, unit},
               {u"姓名"_s, u" 张三 "_s},
               {u"职务类别"_s, u"公务员"_s},
               {u"职务"_s, u"科员"_s},
               {u"考核年起"_s, u"2009"_s}});
    // Only month, reason and total vary between rows. The other money columns carry decimals, so a
    // change in how they are read or written shows in the final table compare.
    const auto salary = [&](const QVariant& month, const QVariant& reason, const QVariant& total) {
        InsertRow(db, u"gzbd"_s,
                  {{u"序号"_s, key},
                   {u"执行年月"_s, month},
                   {u"变化原因"_s, reason},
                   {u"合计"_s, total},
                   {u"级别"_s, u"20"_s},
                   {u"岗位工资"_s, u"500"_s},
                   {u"薪级工资"_s, u"300.5"_s},
                   {u"房贴"_s, u"12.345"_s}});
    };
    // Trimmed, the first three rows share the month 2008.01.
    salary(u"2008.01"_s, u"正常晋档"_s, u"1200.50"_s);
    salary(u" 2008.01"_s, u"正常晋级 "_s, u"1200.5"_s); // same month and total: order of entry
    salary(u"2008.01 "_s, u" 正常晋档"_s, u"1100"_s);   // smaller total: older
    salary(QVariant(), u"职务变动"_s, u"900"_s);        // no month: first, never "after"
    salary(u""_s, QVariant(), u"abc"_s);                // empty month, no reason, val 0
    salary(u"2006.07"_s, u"2006套改"_s, QVariant());
    // "2010.1" and "2010.01" differ as text, and "2010.01" sorts first.
    salary(u"2010.1"_s, u"转正定级"_s, u"1300"_s);
    salary(u"2010.01"_s, u"正常晋档"_s, u"1250"_s);

    // The post is stored with a trailing blank, so the answers show whether a read keeps it.
    const auto event = [&](const QVariant& month, const QString& reason, const QString& processed) {
        InsertRow(db, u"jlb"_s,
                  {{u"序号"_s, key},
                   {u"变化年月"_s, month},
                   {u"变化原因"_s, reason},
                   {u"职务类别"_s, u"公务员"_s},
                   {u"职务"_s, u"科员 "_s},
                   {u"处理"_s, processed}});
    };
    event(u"1995.07"_s, u"新参加工作"_s, u"是"_s);
    event(QVariant(), u"奖励"_s, u"是"_s);
    // Trimmed, this month equals the next row's, while the untrimmed text sorts before every other
    // month.
    event(u" 2009.03"_s, u"职务变动"_s, u"否"_s);
    event(u"2009.03"_s, u"奖励 "_s, u"否"_s);
    // As text, "2006.1" sorts after "2006.07", which the take-out test below relies on.
    event(u"2006.1"_s, u"高定固1"_s, u"是"_s);

    const auto appraisal = [&](const QVariant& year, const QString& result) {
        InsertRow(db, u"khb"_s, {{u"序号"_s, key}, {u"考核年度"_s, year}, {u"考核结果"_s, result}});
    };
    // Two rows of 1995 once trimmed, both with an undetermined result, one of them padded.
    appraisal(u"1995"_s, u"不定等次"_s);
    appraisal(u" 1995"_s, u"不定等次 "_s);
    appraisal(u"1996"_s, u"基本称职"_s);
    appraisal(QVariant(), u"不称职"_s);
    appraisal(u"1997"_s, u"称职"_s);

    const auto education = [&](const QVariant& month, const QString& level) {
        InsertRow(db, u"xlb"_s, {{u"序号"_s, key}, {u"毕业年月"_s, month}, {u"学历"_s, level}});
    };
    // Three degrees: one with a NULL month and one whose month begins with a blank.
    education(u"1995.07"_s, u"本科"_s);
    education(QVariant(), u"硕士"_s);
    education(u" 2001.07"_s, u"博士"_s);
}

// Prints NULL apart from the empty text, so the two sides must agree on which of the two they
// hold.
std::string text(const records::DbText& v) {
    return v.isNull() ? "<NULL>" : "'" + v.text().toStdString() + "'";
}

// The unit code is printed so that the cut of trailing blanks on insert has to match.
std::string salaryText(const records::SalaryRow& r) {
    return text(r.month) + text(r.reason) + text(r.total) + text(r.level) + text(r.unitCode);
}

std::string eventText(const records::CareerEventRow& r) {
    return text(r.month) + text(r.reason) + text(r.post) + text(r.processed);
}

// The questions and writes of one person, asked of the tables through the record layer or of a
// history loaded from them: the same names for both, so one list of answers and one list of
// steps serve both.
struct TablesSide {
    Db& db;
    QString key;
    // Each accessor builds a new record object on the connection, so every question below is
    // answered by the tables themselves.
    records::SalaryRows salary() { return records::SalaryRows(db); }
    records::CareerEvents career() { return records::CareerEvents(db); }
    records::AppraisalRecords appraisals() { return records::AppraisalRecords(db); }
    records::EducationRecords education() { return records::EducationRecords(db); }
    records::StaffRecords staff() { return records::StaffRecords(db); }

    // Every question passes the person's key, so 00002's rows must stay out of each answer.
    std::vector<records::SalaryRow> salaryInOrder() { return salary().inOrder(key); }
    std::optional<records::SalaryRow> newestSalary() { return salary().newest(key); }
    QString lastChangeMonth() { return salary().lastChangeMonth(key); }
    bool hasAnySalary() { return salary().hasAny(key); }
    bool hasSalaryReason(const QString& r) { return salary().hasReason(key, r); }
    std::optional<records::SalaryRow> newestSalaryOfReason(const QString& r) {
        return salary().newestOfReason(key, r);
    }
    bool hasSalaryReasonInYear(const QString& r, const QString& y) {
        return salary().hasReasonInYear(key, r, y);
    }
    bool hasOtherSalaryReasonBy(const QString& r, const QString& m) {
        return salary().hasOtherReasonBy(key, r, m);
    }
    bool hasSalaryRowAt(const QString& r, const QString& m) { return salary().hasRowAt(key, r, m); }
    std::optional<records::SalaryRow> firstSalaryOfReasons(const QStringList& r) {
        return salary().firstOfReasons(key, r);
    }
    std::vector<records::CareerEventRow> careerInOrder() { return career().inOrder(key); }
    std::optional<records::CareerEventRow> newestEvent() { return career().newest(key); }
    std::vector<records::CareerEventRow> newestTwoEvents() { return career().newestTwo(key); }
    std::optional<records::CareerEventRow> firstEventOfReason(const QString& r) {
        return career().firstOfReason(key, r);
    }
    bool hasEventMonth(const QString& m) { return career().hasMonth(key, m); }
    QStringList appraisalResultsOfYear(const QString& y) { return appraisals().resultsOfYear(key, y); }
    int countWeakAppraisalsBefore(const QString& y) { return appraisals().countWeakBefore(key, y); }
    bool hasAppraisalYear(const QString& y) { return appraisals().hasYear(key, y); }
    std::vector<records::AppraisalRow> appraisalsInOrder() { return appraisals().inOrder(key); }
    std::vector<records::EducationRow> educationInOrder() { return education().inOrder(key); }
    std::optional<records::EducationRow> newestEducationOnOrBefore(const QString& m) {
        return education().newestOnOrBefore(key, m);
    }
    int educationCount() { return education().count(key); }
    std::optional<records::EducationRow> newestEducation() { return education().newest(key); }
    std::optional<records::StaffRow> staffRow() { return staff().find(key); }
    bool hasStaffRow() { return staff().exists(key); }
    QString name() { return staff().nameOf(key); }

    // Writes go straight to the tables, row by row.
    void insertSalary(const records::SalaryRow& r) { salary().insert(r); }
    void syncSalarySummary() { salary().syncSalarySummary(key); }
    void refreshPromotionYears() { salary().refreshPromotionYears(key); }
    void deleteSalaryAfter(const QString& m) { salary().deleteAfter(key, m); }
    void deleteAllSalaryBut(const QString& r) { salary().deleteAllBut(key, r); }
    void deleteAllSalary() { salary().deleteAll(key); }
    void markProcessed(const QString& m) { career().markProcessed(key, m); }
    void insertEvent(const records::CareerEventRow& r) { career().insert(r); }
    void writeSalarySummary(const records::SalarySummary& s) { staff().writeSalarySummary(key, s); }
    void setStepYear(const QString& y) { staff().setStepYear(key, y); }
    void setTenureYear(const QString& y) { staff().setTenureYear(key, y); }
    void removeUndeterminedAppraisalOfYear(const QString& y) {
        appraisals().removeUndeterminedOfYear(key, y);
    }
};

// Offers the same names as TablesSide, answered by PersonHistory, so the answers template compiles
// against either side. staffRow maps to h.staff().
struct HistorySide {
    PersonHistory& h;
    std::vector<records::SalaryRow> salaryInOrder() { return h.salaryInOrder(); }
    std::optional<records::SalaryRow> newestSalary() { return h.newestSalary(); }
    QString lastChangeMonth() { return h.lastChangeMonth(); }
    bool hasAnySalary() { return h.hasAnySalary(); }
    bool hasSalaryReason(const QString& r) { return h.hasSalaryReason(r); }
    std::optional<records::SalaryRow> newestSalaryOfReason(const QString& r) {
        return h.newestSalaryOfReason(r);
    }
    bool hasSalaryReasonInYear(const QString& r, const QString& y) { return h.hasSalaryReasonInYear(r, y); }
    bool hasOtherSalaryReasonBy(const QString& r, const QString& m) { return h.hasOtherSalaryReasonBy(r, m); }
    bool hasSalaryRowAt(const QString& r, const QString& m) { return h.hasSalaryRowAt(r, m); }
    std::optional<records::SalaryRow> firstSalaryOfReasons(const QStringList& r) {
        return h.firstSalaryOfReasons(r);
    }
    std::vector<records::CareerEventRow> careerInOrder() { return h.careerInOrder(); }
    std::optional<records::CareerEventRow> newestEvent() { return h.newestEvent(); }
    std::vector<records::CareerEventRow> newestTwoEvents() { return h.newestTwoEvents(); }
    std::optional<records::CareerEventRow> firstEventOfReason(const QString& r) {
        return h.firstEventOfReason(r);
    }
    bool hasEventMonth(const QString& m) { return h.hasEventMonth(m); }
    QStringList appraisalResultsOfYear(const QString& y) { return h.appraisalResultsOfYear(y); }
    int countWeakAppraisalsBefore(const QString& y) { return h.countWeakAppraisalsBefore(y); }
    bool hasAppraisalYear(const QString& y) { return h.hasAppraisalYear(y); }
    std::vector<records::AppraisalRow> appraisalsInOrder() { return h.appraisalsInOrder(); }
    std::vector<records::EducationRow> educationInOrder() { return h.educationInOrder(); }
    std::optional<records::EducationRow> newestEducationOnOrBefore(const QString& m) {
        return h.newestEducationOnOrBefore(m);
    }
    int educationCount() { return h.educationCount(); }
    std::optional<records::EducationRow> newestEducation() { return h.newestEducation(); }
    std::optional<records::StaffRow> staffRow() { return h.staff(); }
    bool hasStaffRow() { return h.hasStaffRow(); }
    QString name() { return h.name(); }

    void insertSalary(const records::SalaryRow& r) { h.insertSalary(r); }
    void syncSalarySummary() { h.syncSalarySummary(); }
    void refreshPromotionYears() { h.refreshPromotionYears(); }
    void deleteSalaryAfter(const QString& m) { h.deleteSalaryAfter(m); }
    void deleteAllSalaryBut(const QString& r) { h.deleteAllSalaryBut(r); }
    void deleteAllSalary() { h.deleteAllSalary(); }
    void markProcessed(const QString& m) { h.markProcessed(m); }
    void insertEvent(const records::CareerEventRow& r) { h.insertEvent(r); }
    void writeSalarySummary(const records::SalarySummary& s) { h.writeSalarySummary(s); }
    void setStepYear(const QString& y) { h.setStepYear(y); }
    void setTenureYear(const QString& y) { h.setTenureYear(y); }
    void removeUndeterminedAppraisalOfYear(const QString& y) { h.removeUndeterminedAppraisalOfYear(y); }
};

// Every answer the rules can get about the person, one line each.
template <class Side> std::string answers(Side s) {
    // Each answer goes on its own line, so a mismatch names the question that differs.
    std::ostringstream out;
    for (const auto& r : s.salaryInOrder())
        out << "row " << salaryText(r) << '\n';
    const auto opt = [](const std::optional<records::SalaryRow>& r) { return r ? salaryText(*r) : "-"; };
    out << "newest " << opt(s.newestSalary()) << '\n';
    out << "last " << s.lastChangeMonth().toStdString() << " any " << s.hasAnySalary() << '\n';
    // The reasons include a blank-led one, the empty text and 奖励, which has no salary row, so
    // trimming and absent reasons must be answered alike. Each reason is also asked with an empty
    // month.
    for (const QString& reason : {u"正常晋档"_s, u" 正常晋级"_s, u"职务变动"_s, u""_s, u"奖励"_s}) {
        out << "reason " << reason.toStdString() << ' ' << s.hasSalaryReason(reason) << ' '
            << opt(s.newestSalaryOfReason(reason)) << ' ' << s.hasSalaryReasonInYear(reason, u"2008"_s) << ' '
            << s.hasOtherSalaryReasonBy(reason, u"2008.01"_s) << ' '
            << s.hasOtherSalaryReasonBy(reason, u""_s) << '\n';
        // Months with blanks and the empty month, for hasSalaryRowAt.
        for (const QString& month : {u"2008.01"_s, u" 2010.01 "_s, u""_s})
            out << "  at " << month.toStdString() << ' ' << s.hasSalaryRowAt(reason, month) << '\n';
    }
    // The trailing blank in the second reason must be handled the same way by both sides.
    out << "first " << opt(s.firstSalaryOfReasons({u"转正定级"_s, u"2006套改 "_s})) << '\n';

    for (const auto& r : s.careerInOrder())
        out << "event " << eventText(r) << '\n';
    const auto newest = s.newestEvent();
    out << "newest event " << (newest ? eventText(*newest) : "-") << '\n';
    for (const auto& r : s.newestTwoEvents())
        out << "two " << eventText(r) << '\n';
    const auto first = s.firstEventOfReason(u"奖励"_s);
    // Asked with a padded month and with the empty month, both of which the stored events also
    // carry in some form.
    out << "first award " << (first ? eventText(*first) : "-") << " month " << s.hasEventMonth(u"2009.03 "_s)
        << s.hasEventMonth(u""_s) << '\n';

    // 2000 has no rows and the empty year matches none, while 1995 has two rows once trimmed.
    for (const QString& year : {u"1995"_s, u"1997"_s, u"2000"_s, u""_s})
        out << "appraisal " << year.toStdString() << ' '
            << s.appraisalResultsOfYear(year).join(u"/"_s).toStdString() << ' '
            << s.countWeakAppraisalsBefore(year) << ' ' << s.hasAppraisalYear(year) << '\n';
    for (const auto& r : s.appraisalsInOrder())
        out << "appraised " << text(r.year) << text(r.result) << '\n';

    for (const auto& r : s.educationInOrder())
        out << "degree " << text(r.graduated) << text(r.level) << '\n';
    // The cut-off month falls between the stored degrees, so the rows' order and their blanks
    // decide the answer.
    const auto before = s.newestEducationOnOrBefore(u"2000.01"_s);
    const auto newestDegree = s.newestEducation();
    out << "degrees " << s.educationCount() << " newest " << (newestDegree ? text(newestDegree->level) : "-")
        << " by 2000 " << (before ? text(before->level) : "-") << '\n';

    // Compares the whole dab row, so summary writes and year settings must reach the same columns.
    const auto row = s.staffRow();
    out << "staff " << s.hasStaffRow() << ' ' << s.name().toStdString() << ' '
        << (row ? text(row->category) + text(row->post) + text(row->step) + text(row->level) +
                      text(row->pay) + text(row->allowance) + text(row->total) + text(row->stepYear) +
                      text(row->tenureYear) + text(row->workStart)
                : "-")
        << '\n';
    return out.str();
}

// Asks the tables for the person with this key.
std::string answers(Db& db, const QString& key) {
    return answers(TablesSide{db, key});
}

// Asks the history.
std::string answers(PersonHistory& person) {
    return answers(HistorySide{person});
}

// The rows of the person tables in a stable order (rowids differ between the two ways of
// writing; the order of entry shows in the record orders above).
std::string tables(Db& db) {
    // Each table's rows become |-joined texts, with NULL shown apart from any value, and are
    // sorted before comparing.
    std::string out;
    for (const char* table : {"dab", "gzbd", "jlb", "khb", "xlb"}) {
        std::vector<std::string> lines;
        for (const Row& r : db.query(u"select * from %1"_s.arg(QString::fromUtf8(table)))) {
            std::string line = table;
            for (int i = 0; i < r.size(); ++i)
                line += "|" + (r.at(i).isValid() ? r.at(i).toString().toStdString() : std::string("<NULL>"));
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        for (const std::string& l : lines)
            out += l + '\n';
    }
    return out;
}

// Runs a single-value SQL query and reads the result as int.
int Count(Db& db, const char* sql) {
    return db.scalar(QString::fromUtf8(sql)).toInt();
}

// A row for the write steps. 级别 is padded as well, so its cut or keep must agree.
records::SalaryRow newRow(const QString& month, const QString& reason, const QString& total) {
    records::SalaryRow r;
    r.key = kKey;
    r.unitCode = u"1  "_s; // trailing blanks are cut when written
    r.month = month;
    r.reason = reason;
    r.total = total;
    r.level = u" 18 "_s;
    return r;
}

// One write of the list below, applied through either side.
struct Step {
    // Names the step for SCOPED_TRACE.
    const char* name;
    // The step as applied to the tables.
    std::function<void(TablesSide)> onTables;
    // The same step as applied to the history.
    std::function<void(HistorySide)> onHistory;
};

// The same body is compiled twice, once for each side type, so both sides get the identical calls.
#define BOTH_SIDES(body) [](TablesSide s) { body; }, [](HistorySide s) { body; }

const std::vector<Step>& steps() {
    // The steps run in this order and build on each other. For example, the delete after 2008.01
    // also removes the 2011 row inserted just before it, and the final insert lands on salary rows
    // that were emptied.
    static const std::vector<Step> all = {
        {"insert a raise in a month that has rows",
         BOTH_SIDES(s.insertSalary(newRow(u"2008.01"_s, u"正常晋档"_s, u"1200.50"_s)))},
        {"insert a row with a blank month",
         BOTH_SIDES(s.insertSalary(newRow(u" 2011.01  "_s, u"正常晋级"_s, u"1400"_s)))},
        {"summary from the newest row", BOTH_SIDES(s.syncSalarySummary(); s.refreshPromotionYears())},
        {"delete after a month", BOTH_SIDES(s.deleteSalaryAfter(u"2008.01"_s))},
        {"insert after the delete",
         BOTH_SIDES(s.insertSalary(newRow(u"2009.04"_s, u"职务变动"_s, u"1210"_s)))},
        {"mark an event processed by its trimmed month", BOTH_SIDES(s.markProcessed(u"2009.03"_s))},
        {"summary columns and years", BOTH_SIDES(s.writeSalarySummary({.category = QVariant(),
                                                                       .post = u"科员  "_s,
                                                                       .step = QVariant(3),
                                                                       .pay = u""_s,
                                                                       .total = QVariant(u"1210.00"_s)});
                                                 s.setStepYear(u" "_s); s.setTenureYear(u"2009 "_s))},
        {"remove the undetermined appraisal of the first year",
         BOTH_SIDES(s.removeUndeterminedAppraisalOfYear(u"1995 "_s))},
        {"insert an event", BOTH_SIDES(records::CareerEventRow r; r.key = kKey; r.month = u"2009.03"_s;
                                       r.reason = u"奖励  "_s; r.processed = u"否"_s; s.insertEvent(r))},
        {"delete every row but one reason", BOTH_SIDES(s.deleteAllSalaryBut(u" 正常晋档"_s))},
        {"summary without the rows",
         BOTH_SIDES(s.deleteAllSalary(); s.syncSalarySummary(); s.refreshPromotionYears())},
        {"write again after emptying",
         BOTH_SIDES(s.insertSalary(newRow(u"2012.01"_s, u"正常晋档"_s, u"1500"_s)))},
    };
    return all;
}

#undef BOTH_SIDES

// Both databases get the same two people. tables_ receives each write directly, while memory_ gets
// them only through a history flushed at the end.
class PersonHistoryTest : public ::testing::Test {
  protected:
    // 00002 is stored in both databases, so a write that strays to it shows up in the table
    // compare.
    void SetUp() override {
        for (Db* db : {&tables_.db(), &memory_.db()}) {
            storePerson(*db, kKey, u"1"_s);
            storePerson(*db, u"00002"_s, u"1"_s);
        }
    }
    TempDb tables_;
    TempDb memory_;
};

} // namespace

TEST_F(PersonHistoryTest, AnswersAndWritesAsTheTables) {
    // The two databases must answer alike before anything is written.
    ASSERT_EQ(answers(memory_.db(), kKey), answers(tables_.db(), kKey));
    {
        // The history is loaded and flushed inside one transaction on memory_, and committed only
        // after the flush.
        Transaction tx(memory_.db());
        PersonHistory history = PersonHistory::load(memory_.db(), kKey);
        ASSERT_EQ(answers(history), answers(tables_.db(), kKey)) << "as loaded";
        for (const Step& step : steps()) {
            SCOPED_TRACE(step.name);
            // Each step is applied to both sides and the answers compared at once, so the first
            // step where they part is the one named.
            step.onTables(TablesSide{tables_.db(), kKey});
            step.onHistory(HistorySide{history});
            ASSERT_EQ(answers(history), answers(tables_.db(), kKey));
            // The tables hold nothing of it until the history is written back.
            EXPECT_NE(tables(memory_.db()), tables(tables_.db()));
        }
        // Writes the history's rows back before the commit. Only then do the two databases hold
        // the same rows.
        history.flush(memory_.db());
        tx.commit();
    }
    // Compares the rows and then the answers read back from the tables.
    EXPECT_EQ(tables(memory_.db()), tables(tables_.db()));
    EXPECT_EQ(answers(memory_.db(), kKey), answers(tables_.db(), kKey));
}

TEST_F(PersonHistoryTest, TakingEventsOutKeepsTheReplayOrder) {
    // By the stored month as text (NULL first, the blank-led month before the others), then as
    // entered; with a month, only the events stored after it.
    const auto taken = [&](const QString& after) {
        Transaction tx(memory_.db());
        PersonHistory history = PersonHistory::load(memory_.db(), kKey);
        std::vector<std::string> out;
        for (const auto& r : history.takeEventsOut(after))
            out.push_back(eventText(r));
        // The removal reaches jlb only when the history is flushed and the transaction commits.
        history.flush(memory_.db());
        tx.commit();
        return out;
    };
    // Taken in order: "2006.1" and "2009.03" sort after "2006.07". The blank-led " 2009.03" sorts
    // before every other month and stays behind.
    const std::vector<std::string> later = taken(u"2006.07"_s);
    EXPECT_EQ(later,
              (std::vector<std::string>{"'2006.1''高定固1''科员 ''是'", "'2009.03''奖励 ''科员 ''否'"}));
    // Five events minus the two taken leaves three.
    EXPECT_EQ(Count(memory_.db(), "select count(*) from jlb where 序号='00001'"), 3);
    // A null month takes every event that is left, NULL month first.
    const std::vector<std::string> rest = taken(QString());
    EXPECT_EQ(rest, (std::vector<std::string>{"<NULL>'奖励''科员 ''是'", "' 2009.03''职务变动''科员 ''否'",
                                              "'1995.07''新参加工作''科员 ''是'"}));
    EXPECT_EQ(Count(memory_.db(), "select count(*) from jlb where 序号='00001'"), 0);
    // The other person's five events stay in place.
    EXPECT_EQ(Count(memory_.db(), "select count(*) from jlb where 序号='00002'"), 5);
}

TEST_F(PersonHistoryTest, AFailedComputationWritesNothingAndOthersStandApart) {
    const std::string before = tables(memory_.db());
    // The computation runs with a fixed date and a notifier that records instead of showing
    // anything.
    FixedClock clock(QDate(2012, 6, 15));
    RecordingNotifier notifier;
    EngineContext ctx{memory_.db(), clock, notifier, u"1"_s};
    try {
        ComputeOnHistory(ctx, kKey, [&](PersonHistory& person) {
            // Deleted in memory only. The history says there is no salary, while the tables still
            // hold the rows.
            person.deleteAllSalary();
            EXPECT_FALSE(person.hasAnySalary());
            // The tables hold nothing of it until the history is written back.
            EXPECT_EQ(tables(memory_.db()), before);
            // Another person's computation stands apart and is written when it ends.
            ComputeOnHistory(ctx, u"00002"_s, [](PersonHistory& other) { other.deleteAllSalary(); });
            // The nested computation for 00002 has written its deletion by the time it returns.
            EXPECT_EQ(Count(memory_.db(), "select count(*) from gzbd where 序号='00002'"), 0);
            // The first person still has all eight rows stored by storePerson.
            EXPECT_EQ(Count(memory_.db(), "select count(*) from gzbd where 序号='00001'"), 8);
            throw std::runtime_error("stop");
        });
    } catch (const std::runtime_error&) {
    }
    // The failure rolled back both: the other person's write lay inside the first one's transaction.
    EXPECT_EQ(tables(memory_.db()), before);
    // Read through the record layer, the person's salary rows are back.
    EXPECT_TRUE(records::SalaryRows(memory_.db()).hasAny(kKey));
}

// Trimming removes spaces only: tabs stay, and blanks alone become the empty text.
TEST(StoredText, TrimAndOrderAsSql) {
    struct Case {
        QString value, trimmed;
    };
    for (const Case& c : {Case{u"  a b  "_s, u"a b"_s}, Case{u"\ta\t"_s, u"\ta\t"_s}, Case{u""_s, u""_s},
                          Case{u"   "_s, u""_s}})
        EXPECT_EQ(SqlTrimText(c.value), c.trimmed) << c.value.toStdString();
    // A NULL stays NULL when trimmed.
    EXPECT_FALSE(SqlTrim(records::DbText()).has_value());
    // Characters above the basic plane sort after U+FFFD in the tables (UTF-8 order).
    const QString astral = QString::fromUcs4(U"\U00020000");
    // In UTF-16 a surrogate pair sorts below U+FFFD, so CompareStored cannot be a plain QString
    // compare.
    EXPECT_GT(CompareStored(astral, u"\uFFFD"_s), 0);
    // Character by character, '0' sorts before '1', so "2008.01" comes first.
    EXPECT_LT(CompareStored(u"2008.01"_s, u"2008.1"_s), 0);
    // A prefix sorts before the longer text.
    EXPECT_LT(CompareStored(u"2008"_s, u"2008.01"_s), 0);
    // Text is cut of its trailing blanks, NULL stays NULL and an integer becomes its text.
    EXPECT_EQ(StoredByBuilder(QVariant(u"x  "_s)).text(), u"x"_s);
    EXPECT_TRUE(StoredByBuilder(QVariant()).isNull());
    EXPECT_EQ(StoredByBuilder(QVariant(3)).text(), u"3"_s);
}

// The standards' answers are kept across computations only while nothing but person rows is
// written on the connection: an edit of a standard is seen by the next computation, a person's
// write-back keeps them, and another connection has answers of its own.
TEST(StandardsTest, KeptUntilSomethingElseIsWritten) {
    TempDb t;
    storePerson(t.db(), kKey, u"1"_s);
    Standards standards(t.db());
    const QString sql = u"select 领导 from gwyzwgz where 职务=?"_s;
    // Rechecks as a driver does, then returns the answer and how many statements the connection
    // ran to get it.
    const auto ask = [&](Standards& kept) {
        kept.recheck(); // as a driver starts
        const quint64 before = kept.db().statementCount();
        const QString answer = kept.scalar(sql, {u"科员"_s}).toString();
        return std::make_pair(answer, kept.db().statementCount() - before);
    };
    const auto [first, read] = ask(standards);
    // The first answer costs exactly one statement.
    EXPECT_EQ(read, 1u);
    // Asked again with no write in between, it is answered from what was kept and runs no
    // statement.
    EXPECT_EQ(ask(standards), std::make_pair(first, quint64(0))) << "kept from the last computation";

    {
        // A person computed and written back in between: the answers stay.
        FixedClock clock(QDate(2012, 6, 15));
        RecordingNotifier notifier;
        // The Standards object is passed in, so the computation uses and keeps this one.
        EngineContext ctx{t.db(), clock, notifier, u"1"_s, nullptr, &standards};
        ComputeOnHistory(ctx, kKey, [](PersonHistory& person) { person.deleteAllSalary(); });
    }
    // The person's write-back happens through the history, and the kept answers survive it.
    EXPECT_EQ(ask(standards), std::make_pair(first, quint64(0))) << "after a person's write-back";

    struct Edit {
        const char* name;
        QString statement;
        QString expected;
    };
    // Any write outside a history write-back drops the kept answers. An edited standard gives
    // 4321. A person row edited directly gives the same value but is read again. A rolled-back
    // edit leaves 4321 and still forces one read.
    for (const Edit& e :
         {Edit{"a standard edited", u"update gwyzwgz set 领导='4321' where 职务='科员'"_s, u"4321"_s},
          Edit{"a person row edited", u"update dab set 姓名='李四' where 序号='00001'"_s, u"4321"_s},
          Edit{"rolled back", u"update gwyzwgz set 领导='9' where 职务='科员'"_s, u"4321"_s}}) {
        SCOPED_TRACE(e.name);
        if (QString::fromUtf8(e.name) == u"rolled back"_s) {
            // The Transaction goes out of scope without commit, so the update is rolled back.
            Transaction tx(t.db());
            t->exec(e.statement);
        } else {
            t->exec(e.statement);
        }
        const auto [answer, reads] = ask(standards);
        EXPECT_EQ(answer, e.expected);
        EXPECT_EQ(reads, 1u) << "read again after any other write";
    }

    // Another connection on its own file has answers of its own.
    TempDb other;
    Standards otherStandards(other.db());
    // The other file holds the same shipped row, so the answer matches, but it costs one read
    // there.
    EXPECT_EQ(ask(otherStandards), std::make_pair(first, quint64(1)));
    // Fresh answers read the table.
    Standards fresh(t.db());
    const quint64 before = t->statementCount();
    fresh.scalar(sql, {u"科员"_s});
    EXPECT_EQ(t->statementCount() - before, 1u);
}

// Questions that differ only in a value's type, in NULL against the empty text, or in a
// statement put together at run time are each answered by the table, never by another's answer.
TEST(StandardsTest, QuestionsApartByTypeNullAndStatement) {
    TempDb t;
    Standards standards(t.db());
    // typeof(?) shows the type the value was bound with, so an answer kept under the wrong value
    // would show in the text.
    const QString literal = u"select typeof(?) || ':' || ifnull(?, 'NULL')"_s;
    struct Case {
        const char* name;
        QVariant value;
        QString expected;
    } cases[] = {
        {"text 1", QVariant(u"1"_s), u"text:1"_s},
        {"integer 1", QVariant(1), u"integer:1"_s},
        {"integer 1 again", QVariant(qlonglong(1)), u"integer:1"_s},
        {"integer 2", QVariant(2), u"integer:2"_s},
        {"NULL", QVariant(), u"null:NULL"_s},
        {"empty text", QVariant(u""_s), u"text:"_s},
        {"real", QVariant(1.5), u"real:1.5"_s},
        {"text 1 again", QVariant(u"1"_s), u"text:1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text "1" and integer 1, and NULL and the empty text, get different answers. Each is
        // asked in order, and none may be answered with another's kept result.
        EXPECT_EQ(standards.scalar(literal, {c.value, c.value}).toString(), c.expected);
    }
    // The same question once more is answered from what was kept.
    const quint64 before = t->statementCount();
    // Both were asked above, so no statement runs.
    EXPECT_EQ(standards.scalar(literal, {QVariant(), QVariant()}).toString(), u"null:NULL"_s);
    EXPECT_EQ(standards.scalar(literal, {QVariant(u""_s), QVariant(u""_s)}).toString(), u"text:"_s);
    EXPECT_EQ(t->statementCount(), before);
    // Statements put together at run time are told apart by their text.
    for (const char* column : {"1", "2"}) {
        // The statement text differs for each column, so "select 1 + ?" and "select 2 + ?" give 11
        // and 12.
        const QString built = u"select %1 + ?"_s.arg(QString::fromUtf8(column));
        EXPECT_EQ(standards.scalar(built, {10}).toInt(), 10 + QString::fromUtf8(column).toInt());
    }
}

// An answer worked out from the standards is kept with their answers: worked out once while
// they hold, again after a standard is edited, every time with fresh answers; the arguments are
// told apart as the questions' values are, a null text apart from the empty one.
TEST(StandardsTest, WorkedOutAnswersKeptWhileTheStandardsHold) {
    TempDb t;
    // The address of this static char identifies the question to kept().
    static const char question = 0;
    int worked = 0;
    Standards standards(t.db());
    // Counts each time the worked-out answer is actually computed, so the tests can tell kept from
    // fresh.
    const auto ask = [&](Standards& kept, const QString& argument) {
        return kept
            .kept(&question, {argument},
                  [&] {
                      ++worked;
                      return QVariant(argument.isNull() ? u"null"_s : u"text:"_s + argument);
                  })
            .toString();
    };
    standards.recheck();
    EXPECT_EQ(ask(standards, u"a"_s), u"text:a"_s);
    EXPECT_EQ(ask(standards, u"a"_s), u"text:a"_s);
    EXPECT_EQ(worked, 1);
    EXPECT_EQ(ask(standards, QString()), u"null"_s);
    EXPECT_EQ(ask(standards, u""_s), u"text:"_s);
    // "a" was worked out once, then the null and the empty argument once each, which makes 3.
    EXPECT_EQ(worked, 3);
    // Recheck with nothing written keeps the answers.
    standards.recheck();
    EXPECT_EQ(ask(standards, u"a"_s), u"text:a"_s);
    EXPECT_EQ(worked, 3) << "kept from the last computation";
    // Editing a standard and rechecking drops the answer, so "a" is worked out again: 4.
    t->exec(u"update gwyzwgz set 领导='1' where 职务='科员'"_s);
    standards.recheck();
    ask(standards, u"a"_s);
    EXPECT_EQ(worked, 4) << "worked out again after a standard was edited";
    // Each new Standards works the answer out itself, two more times, which makes 6.
    for (int i = 0; i < 2; ++i) {
        Standards fresh(t.db());
        ask(fresh, u"a"_s);
    }
    EXPECT_EQ(worked, 6) << "fresh answers every time";
}

// A history built in memory, without any table, orders and answers like one read from them.
TEST(PersonHistoryInMemory, OrdersRowsAsTheTablesWould) {
    // Builds a salary row with only key, month, reason and total set.
    const auto row = [](const char* month, const char* reason, const char* total) {
        records::SalaryRow r;
        r.key = kKey;
        r.month = QString::fromUtf8(month);
        r.reason = QString::fromUtf8(reason);
        r.total = QString::fromUtf8(total);
        return r;
    };
    records::CareerEventRow hired;
    hired.key = kKey;
    hired.month = u"2008.03"_s;
    hired.reason = u"新参加工作"_s;
    // The staff row is absent, the event list holds only the hire, and the salary rows are given
    // out of order and with blanks.
    PersonHistory h(kKey, std::nullopt, {}, {}, {hired},
                    {row("2010.01", "正常晋档", "1300"), row(" 2010.01", "正常晋级", "1250.5"),
                     row("2009.01 ", "正常晋档", "1400")});
    std::vector<std::string> order;
    for (const auto& r : h.salaryInOrder())
        order.push_back(salaryText(r));
    // Ordered by trimmed month, then by total as a number: within 2010.01, 1250.5 comes before
    // 1300. The stored blanks are kept in the rows.
    EXPECT_EQ(order, (std::vector<std::string>{"'2009.01 ''正常晋档''1400'<NULL><NULL>",
                                               "' 2010.01''正常晋级''1250.5'<NULL><NULL>",
                                               "'2010.01''正常晋档''1300'<NULL><NULL>"}));
    // A raise written in the month of the newest row, with a higher total, becomes the newest.
    h.insertSalary(row("2010.01", "奖励  ", "1350"));
    ASSERT_TRUE(h.newestSalary().has_value());
    EXPECT_EQ(salaryText(*h.newestSalary()), "'2010.01''奖励''1350'<NULL><NULL>");
    EXPECT_EQ(h.lastChangeMonth(), u"2010.01"_s);
    EXPECT_TRUE(h.hasSalaryRowAt(u"奖励"_s, u"2010.01"_s));
    // Without a staff row the summary has nowhere to go.
    h.syncSalarySummary();
    EXPECT_FALSE(h.staff().has_value());
    // The padded month still matches the hire's 2008.03.
    h.markProcessed(u" 2008.03 "_s);
    EXPECT_EQ(h.newestEvent()->processed.text(), u"是"_s);
}

// The yearly sync is skipped when nothing it reads has changed; every salary change, and any other
// write of the summary in between, makes the next sync write it again.
TEST(PersonHistoryInMemory, TheSummaryFollowsEveryChangeOfTheSalaryRows) {
    // 岗位工资 is always 500, so in these cases the total is 500 plus the newest row's 薪级工资.
    const auto row = [](const char* month, const char* reason, const char* gradeWage) {
        records::SalaryRow r;
        r.key = kKey;
        r.month = QString::fromUtf8(month);
        r.reason = QString::fromUtf8(reason);
        r.postWage = u"500"_s;
        r.gradeWage = QString::fromUtf8(gradeWage);
        return r;
    };
    records::StaffRow staff;
    staff.key = kKey;
    // A staff row with only the key, and a single reform row.
    PersonHistory h(kKey, staff, {}, {}, {}, {row("2006.07", "2006套改", "300")});
    const auto total = [&] { return h.staff()->total.text(); };
    h.syncSalarySummary();
    // 500 + 300 gives 800.
    EXPECT_EQ(total(), u"800"_s);

    struct Step {
        const char* name;
        std::function<void()> change;
        const char* total;
    };
    // Each step is followed by a sync. After "a row inserted" the total is 500 + 350 = 850. An
    // outside write of 1 must be replaced by 850 on the next sync. The last step leaves no rows,
    // and the total becomes the empty text.
    const Step steps[] = {
        {"nothing changed", [] {}, "800"},
        {"a row inserted", [&] { h.insertSalary(row("2007.01", "正常晋档", "350")); }, "850"},
        {"the summary written by someone else",
         [&] {
             records::SalarySummary s;
             s.total = QVariant(u"1"_s);
             h.writeSalarySummary(s);
         },
         "850"},
        {"rows after a month deleted", [&] { h.deleteSalaryAfter(u"2006.07"_s); }, "800"},
        {"all rows but the reform deleted",
         [&] {
             // The 2008.01 row is synced in before the delete, so the 800 after it has to come
             // from the rows that are left and not from a stale summary.
             h.insertSalary(row("2008.01", "正常晋档", "400"));
             h.syncSalarySummary();
             h.deleteAllSalaryBut(u"2006套改"_s);
         },
         "800"},
        {"all rows deleted", [&] { h.deleteAllSalary(); }, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        h.syncSalarySummary();
        EXPECT_EQ(total(), QString::fromUtf8(s.total));
    }
}
