// A person's history in memory must answer every question and take every write exactly as the
// tables do through the record layer: two identical databases get the same writes, one through
// the tables, one through a history written back at the end, and every answer on the way and the
// rows at the end must agree. The stored data is chosen to catch the places where memory and SQL
// part easily: blanks around months and reasons, NULL against the empty text, rows of one month
// ordered by their numeric 合计, trailing blanks a write cuts, and another person's rows.

#include "PersonRecords.h"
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

const QString kKey = u"00001"_s;

void storePerson(Db& db, const QString& key, const QString& unit) {
    InsertRow(db, u"dab"_s,
              {{u"序号"_s, key},
               {u"单位编号"_s, unit},
               {u"姓名"_s, u" 张三 "_s},
               {u"职务类别"_s, u"公务员"_s},
               {u"职务"_s, u"科员"_s},
               {u"考核年起"_s, u"2009"_s}});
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
    salary(u"2008.01"_s, u"正常晋档"_s, u"1200.50"_s);
    salary(u" 2008.01"_s, u"正常晋级 "_s, u"1200.5"_s); // same month and total: order of entry
    salary(u"2008.01 "_s, u" 正常晋档"_s, u"1100"_s);   // smaller total: older
    salary(QVariant(), u"职务变动"_s, u"900"_s);        // no month: first, never "after"
    salary(u""_s, QVariant(), u"abc"_s);                // empty month, no reason, val 0
    salary(u"2006.07"_s, u"2006套改"_s, QVariant());
    salary(u"2010.1"_s, u"转正定级"_s, u"1300"_s);
    salary(u"2010.01"_s, u"正常晋档"_s, u"1250"_s);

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
    event(u" 2009.03"_s, u"职务变动"_s, u"否"_s);
    event(u"2009.03"_s, u"奖励 "_s, u"否"_s);
    event(u"2006.1"_s, u"高定固1"_s, u"是"_s);

    const auto appraisal = [&](const QVariant& year, const QString& result) {
        InsertRow(db, u"khb"_s, {{u"序号"_s, key}, {u"考核年度"_s, year}, {u"考核结果"_s, result}});
    };
    appraisal(u"1995"_s, u"不定等次"_s);
    appraisal(u" 1995"_s, u"不定等次 "_s);
    appraisal(u"1996"_s, u"基本称职"_s);
    appraisal(QVariant(), u"不称职"_s);
    appraisal(u"1997"_s, u"称职"_s);

    const auto education = [&](const QVariant& month, const QString& level) {
        InsertRow(db, u"xlb"_s, {{u"序号"_s, key}, {u"毕业年月"_s, month}, {u"学历"_s, level}});
    };
    education(u"1995.07"_s, u"本科"_s);
    education(QVariant(), u"硕士"_s);
    education(u" 2001.07"_s, u"博士"_s);
}

std::string text(const records::DbText& v) {
    return v.isNull() ? "<NULL>" : "'" + v.text().toStdString() + "'";
}

std::string salaryText(const records::SalaryRow& r) {
    return text(r.month) + text(r.reason) + text(r.total) + text(r.level) + text(r.unitCode);
}

std::string eventText(const records::CareerEventRow& r) {
    return text(r.month) + text(r.reason) + text(r.post) + text(r.processed);
}

// Every answer the rules can get about the person, one line each.
std::string answers(Db& db, const QString& key) {
    std::ostringstream out;
    person::SalaryRows s(db);
    for (const auto& r : s.inOrder(key))
        out << "row " << salaryText(r) << '\n';
    const auto opt = [](const std::optional<records::SalaryRow>& r) { return r ? salaryText(*r) : "-"; };
    out << "newest " << opt(s.newest(key)) << '\n';
    out << "last " << s.lastChangeMonth(key).toStdString() << " any " << s.hasAny(key) << '\n';
    for (const QString& reason : {u"正常晋档"_s, u" 正常晋级"_s, u"职务变动"_s, u""_s, u"奖励"_s}) {
        out << "reason " << reason.toStdString() << ' ' << s.hasReason(key, reason) << ' '
            << opt(s.newestOfReason(key, reason)) << ' ' << s.hasReasonInYear(key, reason, u"2008"_s) << ' '
            << s.hasOtherReasonBy(key, reason, u"2008.01"_s) << ' ' << s.hasOtherReasonBy(key, reason, u""_s)
            << '\n';
        for (const QString& month : {u"2008.01"_s, u" 2010.01 "_s, u""_s})
            out << "  at " << month.toStdString() << ' ' << s.hasRowAt(key, reason, month) << '\n';
    }
    out << "first " << opt(s.firstOfReasons(key, {u"转正定级"_s, u"2006套改 "_s})) << '\n';

    person::CareerEvents e(db);
    for (const auto& r : e.inOrder(key))
        out << "event " << eventText(r) << '\n';
    const auto newest = e.newest(key);
    out << "newest event " << (newest ? eventText(*newest) : "-") << '\n';
    for (const auto& r : e.newestTwo(key))
        out << "two " << eventText(r) << '\n';
    const auto first = e.firstOfReason(key, u"奖励"_s);
    out << "first award " << (first ? eventText(*first) : "-") << " month " << e.hasMonth(key, u"2009.03 "_s)
        << e.hasMonth(key, u""_s) << '\n';

    person::AppraisalRecords a(db);
    for (const QString& year : {u"1995"_s, u"1997"_s, u"2000"_s, u""_s})
        out << "appraisal " << year.toStdString() << ' '
            << a.resultsOfYear(key, year).join(u"/"_s).toStdString() << ' ' << a.countWeakBefore(key, year)
            << ' ' << a.hasYear(key, year) << '\n';
    for (const auto& r : a.inOrder(key))
        out << "appraised " << text(r.year) << text(r.result) << '\n';

    person::EducationRecords x(db);
    for (const auto& r : x.inOrder(key))
        out << "degree " << text(r.graduated) << text(r.level) << '\n';
    const auto before = x.newestOnOrBefore(key, u"2000.01"_s);
    out << "degrees " << x.count(key) << " newest " << (x.newest(key) ? text(x.newest(key)->level) : "-")
        << " by 2000 " << (before ? text(before->level) : "-") << '\n';

    person::StaffRecords staff(db);
    const auto row = staff.find(key);
    out << "staff " << staff.exists(key) << ' ' << staff.nameOf(key).toStdString() << ' '
        << (row ? text(row->category) + text(row->post) + text(row->step) + text(row->level) +
                      text(row->pay) + text(row->allowance) + text(row->total) + text(row->stepYear) +
                      text(row->tenureYear) + text(row->workStart)
                : "-")
        << '\n';
    return out.str();
}

// The rows of the person tables in a stable order (rowids differ between the two ways of
// writing; the order of entry shows in the record orders above).
std::string tables(Db& db) {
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

int Count(Db& db, const char* sql) {
    return db.scalar(QString::fromUtf8(sql)).toInt();
}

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

struct Step {
    const char* name;
    std::function<void(Db&)> apply;
};

const std::vector<Step>& steps() {
    static const std::vector<Step> all = {
        {"insert a raise in a month that has rows",
         [](Db& db) { person::SalaryRows(db).insert(newRow(u"2008.01"_s, u"正常晋档"_s, u"1200.50"_s)); }},
        {"insert a row with a blank month",
         [](Db& db) { person::SalaryRows(db).insert(newRow(u" 2011.01  "_s, u"正常晋级"_s, u"1400"_s)); }},
        {"summary from the newest row",
         [](Db& db) {
             person::SalaryRows(db).syncSalarySummary(kKey);
             person::SalaryRows(db).refreshPromotionYears(kKey);
         }},
        {"delete after a month", [](Db& db) { person::SalaryRows(db).deleteAfter(kKey, u"2008.01"_s); }},
        {"insert after the delete",
         [](Db& db) { person::SalaryRows(db).insert(newRow(u"2009.04"_s, u"职务变动"_s, u"1210"_s)); }},
        {"mark an event processed by its trimmed month",
         [](Db& db) { person::CareerEvents(db).markProcessed(kKey, u"2009.03"_s); }},
        {"summary columns and years",
         [](Db& db) {
             person::StaffRecords staff(db);
             staff.writeSalarySummary(kKey, {.category = QVariant(),
                                             .post = u"科员  "_s,
                                             .step = QVariant(3),
                                             .pay = u""_s,
                                             .total = QVariant(u"1210.00"_s)});
             staff.setStepYear(kKey, u" "_s);
             staff.setTenureYear(kKey, u"2009 "_s);
         }},
        {"remove the undetermined appraisal of the first year",
         [](Db& db) { person::AppraisalRecords(db).removeUndeterminedOfYear(kKey, u"1995 "_s); }},
        {"insert an event",
         [](Db& db) {
             records::CareerEventRow r;
             r.key = kKey;
             r.month = u"2009.03"_s;
             r.reason = u"奖励  "_s;
             r.processed = u"否"_s;
             person::CareerEvents(db).insert(r);
         }},
        {"delete every row but one reason",
         [](Db& db) { person::SalaryRows(db).deleteAllBut(kKey, u" 正常晋档"_s); }},
        {"summary without the rows",
         [](Db& db) {
             person::SalaryRows(db).deleteAll(kKey);
             person::SalaryRows(db).syncSalarySummary(kKey);
             person::SalaryRows(db).refreshPromotionYears(kKey);
         }},
        {"write again after emptying",
         [](Db& db) { person::SalaryRows(db).insert(newRow(u"2012.01"_s, u"正常晋档"_s, u"1500"_s)); }},
    };
    return all;
}

class PersonHistoryTest : public ::testing::Test {
  protected:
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
    ASSERT_EQ(answers(memory_.db(), kKey), answers(tables_.db(), kKey));
    {
        Transaction tx(memory_.db());
        PersonSession session(memory_.db(), kKey);
        ASSERT_EQ(answers(memory_.db(), kKey), answers(tables_.db(), kKey)) << "as loaded";
        for (const Step& step : steps()) {
            SCOPED_TRACE(step.name);
            step.apply(tables_.db());
            step.apply(memory_.db());
            ASSERT_EQ(answers(memory_.db(), kKey), answers(tables_.db(), kKey));
            // The tables hold nothing of it until the history is written back.
            EXPECT_NE(tables(memory_.db()), tables(tables_.db()));
        }
        session.finish();
        tx.commit();
    }
    EXPECT_EQ(tables(memory_.db()), tables(tables_.db()));
    EXPECT_EQ(answers(memory_.db(), kKey), answers(tables_.db(), kKey));
}

TEST_F(PersonHistoryTest, TakingEventsOutKeepsTheReplayOrder) {
    // By the stored month as text (NULL first, the blank-led month before the others), then as
    // entered; with a month, only the events stored after it.
    const auto taken = [&](const QString& after) {
        Transaction tx(memory_.db());
        PersonSession session(memory_.db(), kKey);
        std::vector<std::string> out;
        for (const auto& r : session.history().takeEventsOut(after))
            out.push_back(eventText(r));
        session.finish();
        tx.commit();
        return out;
    };
    const std::vector<std::string> later = taken(u"2006.07"_s);
    EXPECT_EQ(later,
              (std::vector<std::string>{"'2006.1''高定固1''科员 ''是'", "'2009.03''奖励 ''科员 ''否'"}));
    EXPECT_EQ(Count(memory_.db(), "select count(*) from jlb where 序号='00001'"), 3);
    const std::vector<std::string> rest = taken(QString());
    EXPECT_EQ(rest, (std::vector<std::string>{"<NULL>'奖励''科员 ''是'", "' 2009.03''职务变动''科员 ''否'",
                                              "'1995.07''新参加工作''科员 ''是'"}));
    EXPECT_EQ(Count(memory_.db(), "select count(*) from jlb where 序号='00001'"), 0);
    EXPECT_EQ(Count(memory_.db(), "select count(*) from jlb where 序号='00002'"), 5);
}

TEST_F(PersonHistoryTest, SessionsNestAndAFailureWritesNothing) {
    const std::string before = tables(memory_.db());
    try {
        Transaction tx(memory_.db());
        PersonSession outer(memory_.db(), kKey);
        {
            PersonSession inner(memory_.db(), kKey);
            person::SalaryRows(memory_.db()).deleteAll(kKey);
            inner.finish(); // the outer session writes, not this one
        }
        EXPECT_FALSE(person::SalaryRows(memory_.db()).hasAny(kKey));
        EXPECT_EQ(tables(memory_.db()), before);
        {
            // Another person's session stands apart and is written when it finishes.
            PersonSession other(memory_.db(), u"00002"_s);
            person::SalaryRows(memory_.db()).deleteAll(u"00002"_s);
            EXPECT_FALSE(person::SalaryRows(memory_.db()).hasAny(u"00002"_s));
        }
        EXPECT_EQ(Count(memory_.db(), "select count(*) from gzbd where 序号='00002'"), 0);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(tables(memory_.db()), before);
    // Without a session the questions go to the tables again.
    EXPECT_TRUE(person::SalaryRows(memory_.db()).hasAny(kKey));
    EXPECT_EQ(OpenHistory(memory_.db(), kKey), nullptr);
}

TEST(StoredText, TrimAndOrderAsSql) {
    struct Case {
        QString value, trimmed;
    };
    for (const Case& c : {Case{u"  a b  "_s, u"a b"_s}, Case{u"\ta\t"_s, u"\ta\t"_s}, Case{u""_s, u""_s},
                          Case{u"   "_s, u""_s}})
        EXPECT_EQ(SqlTrimText(c.value), c.trimmed) << c.value.toStdString();
    EXPECT_FALSE(SqlTrim(records::DbText()).has_value());
    // Characters above the basic plane sort after U+FFFD in the tables (UTF-8 order).
    const QString astral = QString::fromUcs4(U"\U00020000");
    EXPECT_GT(CompareStored(astral, u"\uFFFD"_s), 0);
    EXPECT_LT(CompareStored(u"2008.01"_s, u"2008.1"_s), 0);
    EXPECT_LT(CompareStored(u"2008"_s, u"2008.01"_s), 0);
    EXPECT_EQ(StoredByBuilder(QVariant(u"x  "_s)).text(), u"x"_s);
    EXPECT_TRUE(StoredByBuilder(QVariant()).isNull());
    EXPECT_EQ(StoredByBuilder(QVariant(3)).text(), u"3"_s);
}

// The standards' answers are kept across computations only while nothing but person rows is
// written on the connection: an edit of a standard is seen by the next computation, a person's
// write-back keeps them, and another connection never sees them.
TEST(StandardAnswersTest, KeptUntilSomethingElseIsWritten) {
    TempDb t;
    storePerson(t.db(), kKey, u"1"_s);
    const QString sql = u"select 领导 from gwyzwgz where 职务=?"_s;
    const auto ask = [&](Db& db) {
        const StandardAnswers scope(db);
        const quint64 before = db.statementCount();
        const QString answer = StandardScalar(db, sql, {u"科员"_s}).toString();
        return std::make_pair(answer, db.statementCount() - before);
    };
    const auto [first, read] = ask(t.db());
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(ask(t.db()), std::make_pair(first, quint64(0))) << "kept from the last scope";

    {
        // A person computed and written back in between: the answers stay.
        Transaction tx(t.db());
        const StandardAnswers scope(t.db());
        PersonSession session(t.db(), kKey);
        person::SalaryRows(t.db()).deleteAll(kKey);
        session.finish();
        tx.commit();
    }
    EXPECT_EQ(ask(t.db()), std::make_pair(first, quint64(0))) << "after a person's write-back";

    struct Edit {
        const char* name;
        QString statement;
        QString expected;
    };
    for (const Edit& e :
         {Edit{"a standard edited", u"update gwyzwgz set 领导='4321' where 职务='科员'"_s, u"4321"_s},
          Edit{"a person row edited", u"update dab set 姓名='李四' where 序号='00001'"_s, u"4321"_s},
          Edit{"rolled back", u"update gwyzwgz set 领导='9' where 职务='科员'"_s, u"4321"_s}}) {
        SCOPED_TRACE(e.name);
        if (QString::fromUtf8(e.name) == u"rolled back"_s) {
            Transaction tx(t.db());
            t->exec(e.statement);
        } else {
            t->exec(e.statement);
        }
        const auto [answer, reads] = ask(t.db());
        EXPECT_EQ(answer, e.expected);
        EXPECT_EQ(reads, 1u) << "read again after any other write";
    }

    // Another connection on its own file has answers of its own.
    TempDb other;
    EXPECT_EQ(ask(other.db()), std::make_pair(first, quint64(1)));
    // Without a scope every question reads the table.
    const quint64 before = t->statementCount();
    StandardScalar(t.db(), sql, {u"科员"_s});
    EXPECT_EQ(t->statementCount() - before, 1u);
}

// Questions that differ only in a value's type, in NULL against the empty text, or in a
// statement put together at run time are each answered by the table, never by another's answer.
TEST(StandardAnswersTest, QuestionsApartByTypeNullAndStatement) {
    TempDb t;
    const StandardAnswers scope(t.db());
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
        EXPECT_EQ(StandardScalar(t.db(), literal, {c.value, c.value}).toString(), c.expected);
    }
    // The same question once more is answered from what was kept.
    const quint64 before = t->statementCount();
    EXPECT_EQ(StandardScalar(t.db(), literal, {QVariant(), QVariant()}).toString(), u"null:NULL"_s);
    EXPECT_EQ(StandardScalar(t.db(), literal, {QVariant(u""_s), QVariant(u""_s)}).toString(), u"text:"_s);
    EXPECT_EQ(t->statementCount(), before);
    // Statements put together at run time are told apart by their text.
    for (const char* column : {"1", "2"}) {
        const QString built = u"select %1 + ?"_s.arg(QString::fromUtf8(column));
        EXPECT_EQ(StandardScalar(t.db(), built, {10}).toInt(), 10 + QString::fromUtf8(column).toInt());
    }
}

// An answer worked out from the standards is kept with their answers: worked out once while
// they hold, again after a standard is edited, every time outside a scope; the arguments are
// told apart as the questions' values are, a null text apart from the empty one.
TEST(StandardAnswersTest, WorkedOutAnswersKeptWhileTheStandardsHold) {
    TempDb t;
    static const char question = 0;
    int worked = 0;
    const auto ask = [&](const QString& argument) {
        return KeptAnswer(t.db(), &question, {argument},
                          [&] {
                              ++worked;
                              return QVariant(argument.isNull() ? u"null"_s : u"text:"_s + argument);
                          })
            .toString();
    };
    {
        const StandardAnswers scope(t.db());
        EXPECT_EQ(ask(u"a"_s), u"text:a"_s);
        EXPECT_EQ(ask(u"a"_s), u"text:a"_s);
        EXPECT_EQ(worked, 1);
        EXPECT_EQ(ask(QString()), u"null"_s);
        EXPECT_EQ(ask(u""_s), u"text:"_s);
        EXPECT_EQ(worked, 3);
    }
    {
        const StandardAnswers scope(t.db());
        EXPECT_EQ(ask(u"a"_s), u"text:a"_s);
        EXPECT_EQ(worked, 3) << "kept from the last scope";
    }
    t->exec(u"update gwyzwgz set 领导='1' where 职务='科员'"_s);
    {
        const StandardAnswers scope(t.db());
        ask(u"a"_s);
        EXPECT_EQ(worked, 4) << "worked out again after a standard was edited";
    }
    ask(u"a"_s);
    ask(u"a"_s);
    EXPECT_EQ(worked, 6) << "outside a scope every time";
}

// A history built in memory, without any table, orders and answers like one read from them.
TEST(PersonHistoryInMemory, OrdersRowsAsTheTablesWould) {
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
    PersonHistory h(kKey, std::nullopt, {}, {}, {hired},
                    {row("2010.01", "正常晋档", "1300"), row(" 2010.01", "正常晋级", "1250.5"),
                     row("2009.01 ", "正常晋档", "1400")});
    std::vector<std::string> order;
    for (const auto& r : h.salaryInOrder())
        order.push_back(salaryText(r));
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
    h.markProcessed(u" 2008.03 "_s);
    EXPECT_EQ(h.newestEvent()->processed.text(), u"是"_s);
}

// The yearly sync is skipped when nothing it reads has changed; every salary change, and any other
// write of the summary in between, makes the next sync write it again.
TEST(PersonHistoryInMemory, TheSummaryFollowsEveryChangeOfTheSalaryRows) {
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
    PersonHistory h(kKey, staff, {}, {}, {}, {row("2006.07", "2006套改", "300")});
    const auto total = [&] { return h.staff()->total.text(); };
    h.syncSalarySummary();
    EXPECT_EQ(total(), u"800"_s);

    struct Step {
        const char* name;
        std::function<void()> change;
        const char* total;
    };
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
