/*
 * Builds five statistics tables from the staff table dab and the salary rows gzbd, limited to the
 * units ticked in a StatScope: current salaries, salary changes in a year, a post summary, grade
 * and step counts, and service-year bands. Each Statistics method first calls Load. Load fills a
 * temporary table of unit codes, then reads every person in scope together with one chosen salary
 * row, either in one statement or person by person through SalaryRows, as m_method selects. The
 * persons are then grouped by category and by the post, level or grade lists of the standard
 * tables, read in 编号 order, and each group becomes one row of text cells. StatHeader gives only
 * the column layout, ToSheetTable turns a header and its rows into a sheet, and two helpers delete
 * the records of one unit's staff or all data.
 */
#include "Statistics.h"

#include "RecordQueries.h"
#include "SalarySums.h"
#include "Values.h"
#include "Vocabulary.h"
#include "records/RetireeRecords.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"
#include "records/UnitRecords.h"

#include <QSet>

#include <array>
#include <optional>
#include <vector>

namespace kav::exchange {

namespace {

using namespace Qt::StringLiterals;
using records::DbText;
using records::SalaryRow;
using records::SalaryRows;
using vocab::StaffCategory;

// Every category match in this file compares a staff or salary column with this text, so the
// groups depend on it matching the stored values exactly.
QString CategoryText(StaffCategory category) {
    return vocab::StaffCategoryText(category);
}

// What the statistics read of a person: the staff columns, the chosen salary row and, for the
// service-year counts, the two year figures (nothing when the start is unknown).
struct Person {
    // The staff row's 序号, used as the person key in every salary and career lookup and in the list
    // of persons with incomplete figures.
    QString key;
    DbText name, sex, born, workStart, category, post, level, step, idNumber, bankAccount;
    // The single salary row the statistic reads; it stays empty when no row qualifies, and such a
    // person then gets no line in the two lists.
    std::optional<SalaryRow> record;
    // Set only by the year helpers and read only by serviceYears; nothing here means the start
    // could not be dated.
    std::optional<int> serviceYears;
    std::optional<int> yearsInPost;
};

// The ticked units are put into a temporary table of this connection, one bound value a unit,
// so any number of them is fine and no code ever becomes statement text.
void PrepareScope(Db& db, const StatScope& scope) {
    // The table lives as long as the connection, so later runs reuse it, and the delete below
    // clears the previous run's codes.
    db.exec(u"create temp table if not exists stat_units (code text primary key)"_s);
    // The clearing and the refilling form one step, so a later query never sees a half-filled
    // scope.
    Transaction t(db);
    db.exec(u"delete from temp.stat_units"_s);
    // When all units are ticked the table stays empty, because ScopeCondition's first placeholder
    // is then 1 and the subquery is never needed.
    if (!scope.all)
        for (const QString& code : scope.unitCodes)
            db.exec(u"insert or ignore into temp.stat_units (code) values (?)"_s, {code});
    t.commit();
}

// The condition holds exactly one placeholder, and the value from ScopeValues must sit at its
// position in the bound list. With all set it is 1 and every row passes; otherwise it is 0 and the
// row's 单位编号 must be in stat_units.
QString ScopeCondition(const QString& alias) {
    return u"(? or %1.单位编号 in (select code from temp.stat_units))"_s.arg(alias);
}

// One value for the one placeholder of ScopeCondition: 1 for all units, 0 for the ticked list.
QVariantList ScopeValues(const StatScope& scope) {
    return {QVariant(scope.all ? 1 : 0)};
}

// The p_ aliases keep the staff columns apart from gzbd's g.* columns in the set-based join, where
// names such as 序号 occur on both sides.
const QString kStaffColumns =
    u"d.序号 as p_key, d.姓名 as p_name, d.性别 as p_sex, d.出生年月 as p_born, "
    u"d.工作时间 as p_work, d.职务类别 as p_cat, d.职务 as p_post, d.级别 as p_level, "
    u"d.档次 as p_step, d.身份证号 as p_id, d.银行账号 as p_bank"_s;

// Reads only the aliased staff columns. Each field stays a DbText, so Is and IsEmptyText can still
// tell a NULL column from an empty one.
Person ReadPerson(const Row& r) {
    Person p;
    p.key = r.text(u"p_key"_s);
    // Turns a column alias given as UTF-16 into a DbText of that column's value.
    const auto t = [&](const char16_t* c) { return DbText::fromValue(r.value(QString::fromUtf16(c))); };
    p.name = t(u"p_name");
    p.sex = t(u"p_sex");
    p.born = t(u"p_born");
    p.workStart = t(u"p_work");
    p.category = t(u"p_cat");
    p.post = t(u"p_post");
    p.level = t(u"p_level");
    p.step = t(u"p_step");
    p.idNumber = t(u"p_id");
    p.bankAccount = t(u"p_bank");
    return p;
}

// A salary filter of statistic 1: the year's rows (first four characters of 执行年月), of the
// reason when one is given. Statistic 0 takes every row.
struct RowFilter {
    bool active = false;
    QString year;
    QString reason;
    // For example, with year "2023" and no reason, 执行年月 "2023-07" passes, while "2022-12" and NULL
    // fail. With a reason, 变化原因 must be non-NULL and equal it exactly, with no trimming.
    bool accepts(const SalaryRow& r) const {
        if (!active) return true;
        if (r.month.isNull() || r.month.text().left(4) != year) return false;
        return reason.isEmpty() || (!r.reason.isNull() && r.reason.text() == reason);
    }
};

// Uses one statement: a left join keeps every person in scope, and the correlated subquery picks
// at most one gzbd row per person, newest first, among the rows the filter admits.
std::vector<Person> LoadSetBased(Db& db, const StatScope& scope, const RowFilter& filter) {
    QString rowCondition;
    QVariantList values;
    // These placeholders come before the scope value because the subquery comes first in the
    // statement. The reason is bound twice: once for the empty test, so an empty reason admits
    // every row, and once for the equality. This matches RowFilter::accepts.
    if (filter.active) {
        rowCondition = u" and substr(执行年月, 1, 4) = ? and (? = '' or 变化原因 = ?)"_s;
        values << filter.year << filter.reason << filter.reason;
    }
    // The scope value goes last because ScopeCondition stands in the outer where, after the
    // subquery.
    values << ScopeValues(scope);
    // Each person's chosen row is found by the index on the person key inside the one statement.
    const QString sql =
        u"select "_s + kStaffColumns +
        u", g.rowid as p_rank, g.* from dab d left join gzbd g on g.rowid = (select rowid from gzbd "
        u"where 序号 = d.序号"_s +
        rowCondition + u" order by "_s + SalaryRows::NewestFirstOrder() + u" limit 1) where "_s +
        ScopeCondition(u"d"_s) + u" order by d.排序, d.rowid"_s;
    const RecordSet rs = db.query(sql, values);
    std::vector<Person> persons;
    persons.reserve(size_t(rs.size()));
    for (const Row& r : rs) {
        Person p = ReadPerson(r);
        // p_rank carries g.rowid and tells whether the join found a row; only then are the salary
        // columns read into record.
        if (r.value(u"p_rank"_s).isValid()) p.record = records::ReadRow(r, SalaryRows::Columns());
        persons.push_back(std::move(p));
    }
    return persons;
}

// Reads the staff rows once, then asks SalaryRows for each person. Unfiltered, it takes the newest
// row. Filtered, it walks inOrder and keeps the last row the filter accepts, so the choice follows
// inOrder's order. Persons come in the same 排序, rowid order as the set-based load.
std::vector<Person> LoadPerPerson(Db& db, const StatScope& scope, const RowFilter& filter) {
    const RecordSet rs = db.query(u"select "_s + kStaffColumns + u" from dab d where "_s +
                                      ScopeCondition(u"d"_s) + u" order by d.排序, d.rowid"_s,
                                  ScopeValues(scope));
    SalaryRows salaries(db);
    std::vector<Person> persons;
    for (const Row& r : rs) {
        Person p = ReadPerson(r);
        if (!filter.active) {
            p.record = salaries.newest(p.key);
        } else {
            for (const SalaryRow& row : salaries.inOrder(p.key))
                if (filter.accepts(row)) p.record = row;
        }
        persons.push_back(std::move(p));
    }
    return persons;
}

// The year figures of the service-year counts, set-based: the first 新参加工作 career record
// with a month, the schooling that counts, and the start in the current post, each read for
// every person in scope at once and combined as the per-person helpers combine them.
std::optional<int> YearOfMonth(const QString& month) {
    // For example, " 2019-03" trims to "2019-03" and gives 2019. "19" is too short and gives
    // nothing, and any non-digit among the first four characters also gives nothing.
    const QString y = month.trimmed().left(4);
    if (y.size() != 4) return std::nullopt;
    for (QChar c : y)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return y.toInt();
}

// Runs five statements over the whole scope instead of several per person, then combines the year
// figures in memory.
void AddYearsSetBased(Db& db, const StatScope& scope, const QString& year, std::vector<Person>& persons) {
    // The target year as a whole number; only its whole part counts.
    const int yearNumber = int(Val(year).wholePart());
    // The schooling table is matched through dab's 序号 because the scope is kept per unit in dab.
    const QString inScope = u"序号 in (select 序号 from dab d where "_s + ScopeCondition(u"d"_s) + u")"_s;
    const QVariantList values = ScopeValues(scope);

    // Earliest dated career record whose trimmed 变化原因 is the 新参加工作 text, with rowid breaking ties.
    // A month that does not start with four digits leaves no entry, so serviceYears stays unset.
    // The bound list starts with the reason because the subquery's placeholder comes before the
    // scope placeholder.
    QHash<QString, int> startYear;
    for (const Row& r :
         db.query(u"select d.序号, (select 变化年月 from jlb where 序号 = d.序号 and trim(变化原因) = "
                  u"? and trim(ifnull(变化年月, '')) <> '' order by 变化年月, rowid limit 1) "
                  u"as m from dab d where "_s +
                      ScopeCondition(u"d"_s),
                  QVariantList{vocab::ChangeReasonText(vocab::ChangeReason::NewHire)} + values))
        if (const auto y = YearOfMonth(r.text(u"m"_s))) startYear.insert(r.text(u"序号"_s), *y);

    // Sums 学制 over the schooling rows marked 套改学年 = '是', rounding to a whole number half-even
    // after each addition. For example, 1.5 then 2.5 gives 2 after the first step and 4 after the
    // second, because 4.5 rounds to 4.
    QHash<QString, Amount> schooling;
    for (const Row& r : db.query(u"select 序号, 学制 from xlb where "_s + inScope +
                                     u" and 套改学年 = '是' order by 序号, 毕业年月, rowid"_s,
                                 values)) {
        Amount& sum = schooling[r.text(u"序号"_s)];
        sum = (sum + Val(r.text(u"学制"_s))).rounded(0, Rounding::HalfEven);
    }
    // 扣减年限 rounded half-even to a whole number; if dab holds several rows for one 序号, only the
    // first row read counts.
    QHash<QString, Amount> deducted;
    for (const Row& r :
         db.query(u"select 序号, 扣减年限 from dab d where "_s + ScopeCondition(u"d"_s), values))
        if (!deducted.contains(r.text(u"序号"_s)))
            deducted.insert(r.text(u"序号"_s), Val(r.value(u"扣减年限"_s)).rounded(0, Rounding::HalfEven));

    // The post start: the first career record holding the staff row's post (奖励 and 浮转固 do
    // not count), else the first 转正定级 salary row.
    QHash<QString, int> postStart;
    // The post compared is taken from the first dab row of the person. A NULL 变化原因 reads as the
    // empty text, so such a record is not excluded.
    for (const Row& r : db.query(
             u"select d.序号, (select 变化年月 from jlb j where j.序号 = d.序号 and j.职务 = (select 职务 "
             u"from "
             u"dab where 序号 = d.序号 limit 1) and ifnull(trim(j.变化原因), '') not in (?, ?) "
             u"and trim(ifnull(j.变化年月, '')) <> '' order by j.变化年月, j.rowid limit 1) as m from dab d "
             u"where "_s +
                 ScopeCondition(u"d"_s),
             QVariantList{vocab::ChangeReasonText(vocab::ChangeReason::Award),
                          vocab::ChangeReasonText(vocab::ChangeReason::FloatToFixed)} +
                 values))
        if (const auto y = YearOfMonth(r.text(u"m"_s))) postStart.insert(r.text(u"序号"_s), *y);
    // Fallback start: the earliest dated salary row whose trimmed 变化原因 is the 转正定级 text.
    QHash<QString, int> confirmed;
    for (const Row& r :
         db.query(u"select d.序号, (select 执行年月 from gzbd where 序号 = d.序号 and trim(变化原因) = "
                  u"? and trim(ifnull(执行年月, '')) <> '' order by 执行年月, rowid limit 1) "
                  u"as m from dab d where "_s +
                      ScopeCondition(u"d"_s),
                  QVariantList{vocab::SalaryReasonText(vocab::SalaryReason::Confirmation)} + values))
        if (const auto y = YearOfMonth(r.text(u"m"_s))) confirmed.insert(r.text(u"序号"_s), *y);

    // Service years are the target year minus the start year plus one, plus the whole part of
    // schooling minus deduction; a missing entry reads as a default-constructed Amount. For
    // example, target 2024, start 2000, schooling 3 and deduction 1 give 24 + 1 + 2 = 27.
    for (Person& p : persons) {
        if (const auto s = startYear.constFind(p.key); s != startYear.cend())
            p.serviceYears =
                yearNumber - *s + 1 + int((schooling.value(p.key) - deducted.value(p.key)).wholePart());
        // A dated post record wins over the 转正定级 row. With neither, yearsInPost stays unset;
        // otherwise it is the target year minus the start year plus one, so a start in 2020 with
        // target 2024 gives 5.
        std::optional<int> start;
        if (const auto s = postStart.constFind(p.key); s != postStart.cend())
            start = *s;
        else if (const auto c = confirmed.constFind(p.key); c != confirmed.cend())
            start = *c;
        if (start) p.yearsInPost = yearNumber - *start + 1;
    }
}

// Calls the per-person helpers for each person in turn. An empty service text leaves serviceYears
// unset, which serviceYears then reports as incomplete.
void AddYearsPerPerson(Db& db, const QString& year, std::vector<Person>& persons) {
    for (Person& p : persons) {
        const QString service = GetServiceYears(db, p.key, year);
        if (!service.isEmpty()) p.serviceYears = int(Val(service).wholePart());
        p.yearsInPost = GetYearsInCurrentPost(db, p.key, year);
    }
}

// ---- headers ----

StatColumn Col(const QString& caption, double width, SheetColumnKind kind = SheetColumnKind::Text,
               bool weighted = false) {
    // width is pixels when weighted is false and a share of the grid when true. A width of 0
    // passes through ToSheetTable as 0.
    StatColumn c;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.weighted = weighted;
    return c;
}

// A column whose width is a share of the grid instead of pixels.
StatColumn W(const QString& caption, double weight, SheetColumnKind kind = SheetColumnKind::Text) {
    return Col(caption, weight, kind, true);
}

constexpr auto Text = SheetColumnKind::Text;
constexpr auto Money = SheetColumnKind::Amount;
constexpr auto Count = SheetColumnKind::Count;

// Its 24 columns match the 24 cells of CurrentSalaryLine in order, under two header rows that
// ToSheetTable merges per column.
StatTable CurrentSalaryHeader() {
    StatTable t;
    t.kind = StatKind::CurrentSalary;
    t.headerRows = 2;
    t.editable = true;
    t.columns = {Col(u"序号"_s, 30, Count),
                 W(u"姓名"_s, 80),
                 W(u"性别"_s, 40),
                 W(u"出生年月"_s, 80),
                 W(u"参加工作时间"_s, 80),
                 W(u"最后调资年月"_s, 80),
                 W(u"职务类别"_s, 80),
                 W(u"职务"_s, 80),
                 W(u"非领导"_s, 40, Count),
                 W(u"特殊岗位"_s, 70),
                 W(u"级别"_s, 70),
                 W(u"档次"_s, 60),
                 W(u"职务(岗位)工资"_s, 60, Money),
                 W(u"级别(薪级)工资"_s, 60, Money),
                 W(u"教护10%"_s, 60, Money),
                 W(u"津贴补贴"_s, 60, Money),
                 W(u"房贴"_s, 60, Money),
                 W(u"特殊津贴1"_s, 60, Money),
                 W(u"特殊津贴2"_s, 80, Money),
                 W(u"特殊津贴3"_s, 80, Money),
                 W(u"边远津贴"_s, 80, Money),
                 Col(u"合计"_s, 0, Money),
                 Col(u"身份证号"_s, 0),
                 Col(u"银行账号"_s, 0)};
    // Column 8 is 非领导, which NonLeaderMark fills with 1 or 0 so it can show as a check box.
    t.columns[8].checkBox = true;
    return t;
}

// Its 21 columns match the 21 cells of SalaryChangeLine in order.
StatTable SalaryChangeHeader() {
    StatTable t;
    t.kind = StatKind::SalaryChanges;
    t.headerRows = 2;
    t.columns = {Col(u"序号"_s, 30, Count),
                 W(u"姓名"_s, 70),
                 W(u"性别"_s, 40),
                 W(u"执行年月"_s, 80),
                 W(u"职务类别"_s, 80),
                 W(u"职务"_s, 80),
                 W(u"非领导"_s, 60, Count),
                 W(u"特殊岗位"_s, 40),
                 W(u"级别"_s, 60),
                 W(u"档次"_s, 70),
                 W(u"职务(岗位)工资"_s, 70, Money),
                 W(u"级别(薪级)工资"_s, 60, Money),
                 W(u"教护10%"_s, 60, Money),
                 W(u"津贴补贴"_s, 60, Money),
                 W(u"房贴"_s, 60, Money),
                 W(u"特殊津贴1"_s, 60, Money),
                 W(u"特殊津贴2"_s, 60, Money),
                 W(u"特殊津贴3"_s, 60, Money),
                 W(u"边远津贴"_s, 80, Money),
                 W(u"合计"_s, 80, Money),
                 Col(u"增资额"_s, 0, Money)};
    // Column 6 is 非领导, as a check box.
    t.columns[6].checkBox = true;
    return t;
}

// Three label columns and eight amount columns, matching addGroup's line: the group size, seven
// sums and the average.
StatTable PostSummaryHeader() {
    StatTable t;
    t.kind = StatKind::PostSummary;
    t.columns = {Col(u"职务类别"_s, 90), Col(u"职务"_s, 90), Col(u"人数"_s, 90, Count)};
    for (const char16_t* c : {u"合计总额", u"基本工资总额", u"教护10%总额", u"津贴补贴总额", u"房贴总额",
                              u"特殊津贴总额", u"边远津贴总额", u"平均工资"})
        t.columns << Col(QString::fromUtf16(c), 110, Money);
    return t;
}

// Seven fixed columns, steps 2 to 65 and 试用期 make 72 columns. A row from addRow with 65 steps
// fills 71 cells, and one with no steps and no leader split fills 4.
StatTable GradeStepHeader() {
    StatTable t;
    t.kind = StatKind::GradeSteps;
    t.columns = {Col(u"职务类别"_s, 80),          Col(u"职务"_s, 80),        Col(u"级别"_s, 50),
                 Col(u"合计"_s, 60, Count),       Col(u"领导"_s, 60, Count), Col(u"非领导"_s, 70, Count),
                 Col(u"档次(薪级)1"_s, 90, Count)};
    for (int step = 2; step <= 65; ++step)
        t.columns << Col(QString::number(step), 30, Count);
    t.columns << Col(u"试用期"_s, 0, Count);
    return t;
}

// Nine bands, matching the nine counters of countRow and the indexes 0 to 8 that band returns.
const QStringList& ServiceBands() {
    static const QStringList bands = {u"5年以下"_s, u"6~10"_s,  u"11~15"_s, u"16~20"_s, u"21~25"_s,
                                      u"26~30"_s,   u"31~35"_s, u"36~40"_s, u"41以上"_s};
    return bands;
}

// Four label and total columns followed by the nine band columns.
StatTable ServiceYearsHeader() {
    StatTable t;
    t.kind = StatKind::ServiceYears;
    t.columns = {Col(u"职务类别"_s, 70), Col(u"职务"_s, 70), Col(u"任职年限"_s, 70),
                 Col(u"合计"_s, 60, Count)};
    for (int i = 0; i < ServiceBands().size(); ++i)
        t.columns << Col(ServiceBands()[i], i == 0 ? 70 : 50, Count);
    return t;
}

// ---- lists ----

QString Trimmed(const DbText& t) {
    return t.trimmed();
}

// "是" after trimming gives "1"; any other text gives "0".
QString NonLeaderMark(const DbText& t) {
    return t.trimmed() == u"是"_s ? u"1"_s : u"0"_s;
}

// Requires p.record; both callers check it first. Staff fields and a few salary fields are
// trimmed, and the other salary fields are passed through as stored.
QStringList CurrentSalaryLine(int number, const Person& p) {
    const SalaryRow& r = *p.record;
    return {QString::number(number), Trimmed(p.name),      Trimmed(p.sex),
            Trimmed(p.born),         Trimmed(p.workStart), Trimmed(r.month),
            r.category.text(),       r.post.text(),        NonLeaderMark(r.nonLeader),
            Trimmed(r.specialPost),  r.level.text(),       r.step.text(),
            r.postWage.text(),       r.gradeWage.text(),   r.teacherNurse.text(),
            r.allowance.text(),      r.housing.text(),     r.special1.text(),
            r.special2.text(),       r.special3.text(),    r.remote.text(),
            r.total.text(),          p.idNumber.text(),    p.bankAccount.text()};
}

// Requires p.record. It is the same layout as the current list without birth, work start and the
// ID fields, with 增资额 at the end.
QStringList SalaryChangeLine(int number, const Person& p) {
    const SalaryRow& r = *p.record;
    return {QString::number(number),
            Trimmed(p.name),
            Trimmed(p.sex),
            Trimmed(r.month),
            r.category.text(),
            r.post.text(),
            NonLeaderMark(r.nonLeader),
            Trimmed(r.specialPost),
            r.level.text(),
            r.step.text(),
            r.postWage.text(),
            r.gradeWage.text(),
            r.teacherNurse.text(),
            r.allowance.text(),
            r.housing.text(),
            r.special1.text(),
            r.special2.text(),
            r.special3.text(),
            r.remote.text(),
            r.total.text(),
            r.increase.text()};
}

// "Empty" in the counts is the empty text: a column holding NULL is not empty.
bool IsEmptyText(const DbText& t) {
    // NULL counts as neither empty nor equal to anything, so 见习 and 学徒 rows count only stored
    // empty texts.
    return !t.isNull() && t.text().isEmpty();
}

// Exact comparison with no trimming; NULL never matches.
bool Is(const DbText& t, const QString& value) {
    return !t.isNull() && t.text() == value;
}

// A value of a standard table, read whole in the order of 编号.
QStringList StandardColumn(Db& db, const QString& table, const QString& column) {
    QStringList values;
    // One value per row of the table, ordered by val(编号), with 编号 and rowid deciding ties.
    for (const Row& r : db.query(u"select %1 from %2 order by val(编号), 编号, rowid"_s.arg(column, table)))
        values << r.text(column);
    return values;
}

struct Band {
    QString label;
    std::vector<const Person*> persons;
};

// Zero counts go through BlankIfZero before they reach a cell.
QString CountText(qsizetype n) {
    return BlankIfZero(QString::number(n));
}

// The whole number a text of a grade or step stands for when it is written plainly ("9", not
// "09" or " 9"); nothing otherwise.
std::optional<int> PlainWhole(const DbText& t) {
    // For example, "9" gives 9, while "09", " 9" and "1234567" give nothing. The six-character
    // limit keeps toInt within int.
    if (t.isNull()) return std::nullopt;
    const QString s = t.text();
    if (s.isEmpty() || s.size() > 6 || s.front() == u'0') return std::nullopt;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return std::nullopt;
    return s.toInt();
}

} // namespace

// The final return covers a kind value outside the enum.
StatTable StatHeader(StatKind kind) {
    switch (kind) {
    case StatKind::CurrentSalary:
        return CurrentSalaryHeader();
    case StatKind::SalaryChanges:
        return SalaryChangeHeader();
    case StatKind::PostSummary:
        return PostSummaryHeader();
    case StatKind::GradeSteps:
        return GradeStepHeader();
    case StatKind::ServiceYears:
        return ServiceYearsHeader();
    }
    return CurrentSalaryHeader();
}

// Converts grid widths to sheet widths: a weighted 80 becomes 16 characters, a pixel width of 30
// about 4.3, and a non-positive width 0. With two header rows, the second row is blank and each
// column is merged over both rows.
SheetTable ToSheetTable(const StatTable& header, const QList<QStringList>& rows) {
    SheetTable sheet;
    QStringList captions;
    for (const StatColumn& c : header.columns) {
        SheetColumn column;
        column.kind = c.kind;
        // Grid widths are pixels or shares of the grid; a sheet counts characters.
        column.width = c.width <= 0 ? 0 : (c.weighted ? c.width / 5.0 : c.width / 7.0);
        sheet.columns << column;
        captions << c.caption;
    }
    sheet.headerRows << captions;
    if (header.headerRows == 2) {
        sheet.headerRows << QStringList(captions.size(), QString());
        for (int c = 0; c < captions.size(); ++c)
            sheet.merges << SheetMerge{0, c, 1, c};
    }
    sheet.rows = rows;
    return sheet;
}

// Only SalaryChanges reads year and reason; serviceYears takes its year from m_clock.
StatTable Statistics::run(StatKind kind, const StatScope& scope, const QString& year, const QString& reason) {
    switch (kind) {
    case StatKind::CurrentSalary:
        return currentSalaries(scope);
    case StatKind::SalaryChanges:
        return salaryChanges(scope, year, reason);
    case StatKind::PostSummary:
        return postSummary(scope);
    case StatKind::GradeSteps:
        return gradeSteps(scope);
    case StatKind::ServiceYears:
        return serviceYears(scope);
    }
    return currentSalaries(scope);
}

namespace {

// PrepareScope must run first, because both loaders filter through temp.stat_units. The default
// filter is inactive, which selects each person's newest row.
std::vector<Person> Load(Db& db, Statistics::Method method, const StatScope& scope,
                         const RowFilter& filter = {}) {
    PrepareScope(db, scope);
    return method == Statistics::Method::SetBased ? LoadSetBased(db, scope, filter)
                                                  : LoadPerPerson(db, scope, filter);
}

} // namespace

// Lines follow the load order of 排序, then rowid.
StatTable Statistics::currentSalaries(const StatScope& scope) {
    StatTable t = CurrentSalaryHeader();
    const std::vector<Person> persons = Load(m_db, m_method, scope);
    // The running number counts every person in scope: one without a row leaves a gap.
    for (size_t i = 0; i < persons.size(); ++i)
        if (persons[i].record) t.rows << CurrentSalaryLine(int(i + 1), persons[i]);
    return t;
}

// Each person's row is chosen by 执行年月 year and, when given, 变化原因. The numbering has the same gaps
// as in currentSalaries.
StatTable Statistics::salaryChanges(const StatScope& scope, const QString& year, const QString& reason) {
    StatTable t = SalaryChangeHeader();
    const std::vector<Person> persons = Load(m_db, m_method, scope, RowFilter{true, year, reason});
    for (size_t i = 0; i < persons.size(); ++i)
        if (persons[i].record) t.rows << SalaryChangeLine(int(i + 1), persons[i]);
    return t;
}

// For each category it writes one category row, followed, where a standard table is given, by one
// row per value of that table in 编号 order.
StatTable Statistics::postSummary(const StatScope& scope) {
    StatTable t = PostSummaryHeader();
    const std::vector<Person> persons = Load(m_db, m_method, scope);

    // n counts every member, even one without a salary row, while the sums cover only members with
    // a row. So the average divides by all members.
    const auto addGroup = [&](const QString& category, const QString& post, auto&& member) {
        qsizetype n = 0;
        // In column order: 合计, base pay, 教护10%, subsidies, housing, specials and 边远.
        Amount sums[7];
        using namespace salarysums;
        // The group's sums are rounded to cents at each person's addition; a row's own parts are
        // added exactly.
        const auto add = [](Amount& sum, Amount value) { sum = AddRoundedCents(sum, value); };
        for (const Person& p : persons) {
            if (!member(p)) continue;
            ++n;
            if (!p.record) continue;
            const SalaryRow& r = *p.record;
            // A NULL amount reads as the empty text: 0.
            const RowAmounts amounts = RowAmounts::of(r);
            add(sums[0], Val(r.total.text()));
            add(sums[1], Pay(amounts));
            add(sums[2], Val(amounts.teacherNurse));
            add(sums[3], Val(amounts.subsidy));
            add(sums[4], Val(amounts.housing));
            add(sums[5], AllowanceSum(amounts, Allowance::Specials));
            add(sums[6], Val(amounts.remote));
        }
        // Zero members give a default Amount; otherwise the total is divided by n and rounded
        // half-up to cents. For example, 10000.00 over 3 gives 3333.33.
        const Amount average =
            n == 0 ? Amount() : sums[0].mulDiv(1, n, Rounding::HalfUp).rounded(2, Rounding::HalfUp);
        QStringList line = {category, post, QString::number(n)};
        for (const Amount& s : sums)
            line << s.toPlain();
        line << average.toPlain();
        t.rows << line;
    };

    // One row block of the summary; the order of groups is the order of the rows.
    struct Group {
        StaffCategory category;
        const char16_t* table;  // nullptr: the category row alone
        const char16_t* column; // the standard table's post column
        bool byLevel;           // matched against 级别 instead of 职务
    };
    // The two general-worker categories have no standard table and get only their category row.
    static const Group groups[] = {
        {StaffCategory::CivilServant, u"gwyzwgz", u"职务", false},
        {StaffCategory::OrganSkilledWorker, u"jggrzw", u"技术等级", false},
        {StaffCategory::OrganGeneralWorker, nullptr, nullptr, false},
        {StaffCategory::InstitutionManagement, u"syglgw", u"岗位", false},
        {StaffCategory::InstitutionProfessional, u"syzjgw", u"岗位", true},
        {StaffCategory::InstitutionSkilledWorker, u"syjggw", u"岗位", false},
        {StaffCategory::InstitutionGeneralWorker, nullptr, nullptr, false},
    };
    for (const Group& g : groups) {
        const QString category = CategoryText(g.category);
        // The category row holds every person whose 职务类别 equals the text exactly, including those
        // whose post matches no row of the table.
        addGroup(category, QString(), [&](const Person& p) { return Is(p.category, category); });
        if (!g.table) continue;
        for (const QString& post :
             StandardColumn(m_db, QString::fromUtf16(g.table), QString::fromUtf16(g.column)))
            addGroup(QString(), post, [&](const Person& p) {
                // 专业技术 posts are compared with the staff row's 级别, all others with its 职务.
                return Is(p.category, category) && Is(g.byLevel ? p.level : p.post, post);
            });
    }
    return t;
}

// Writes a fixed sequence of blocks, each a category row followed by its post or grade rows and a
// 见习 or 学徒 row. The persons are bucketed once, so each row looks up only its own bucket.
StatTable Statistics::gradeSteps(const StatScope& scope) {
    StatTable t = GradeStepHeader();
    const std::vector<Person> persons = Load(m_db, m_method, scope);
    using Group = std::vector<const Person*>;

    // The persons by category, and within a category by the column a post row matches, so each
    // row counts its own persons only: a province has hundreds of rows.
    QHash<QString, Group> byCategory;
    for (const Person& p : persons)
        if (!p.category.isNull()) byCategory[p.category.text()].push_back(&p);
    // Concatenates the listed categories' groups in order. Looking up an absent category adds an
    // empty group.
    const auto of = [&](std::initializer_list<StaffCategory> categories) {
        Group group;
        for (const StaffCategory c : categories) {
            const Group& g = byCategory[CategoryText(c)];
            group.insert(group.end(), g.begin(), g.end());
        }
        return group;
    };
    const auto where = [](const Group& group, auto&& member) {
        Group out;
        for (const Person* p : group)
            if (member(*p)) out.push_back(p);
        return out;
    };
    // A NULL column matches no post.
    const auto bucket = [](const Group& group, auto&& key) {
        QHash<QString, Group> buckets;
        for (const Person* p : group)
            if (const std::optional<QString> k = key(*p)) buckets[*k].push_back(p);
        return buckets;
    };
    // NULL gives nothing, so bucket drops the person.
    const auto column = [](const DbText& text) {
        return text.isNull() ? std::nullopt : std::optional<QString>(text.text());
    };

    // Plain prints a zero total as "0"; Blank passes it through CountText.
    enum class Total { Blank, Plain };
    // One row: the three label cells, 合计, the optional leader split and n step cells.
    const auto addRow = [&](const QString& c1, const QString& c2, const QString& c3, const Group& group,
                            Total total, bool leaderSplit, int steps) {
        // The leader split counts only persons with a salary row: 非领导 "否" counts as leader and any
        // other value as non-leader. So the two counts can add up to less than 合计.
        qsizetype leaders = 0, others = 0;
        std::vector<qsizetype> perStep(size_t(steps) + 1, 0);
        for (const Person* p : group) {
            if (leaderSplit && p->record) {
                if (Is(p->record->nonLeader, u"否"_s))
                    ++leaders;
                else
                    ++others;
            }
            // A step counts only when it is written plainly and is no higher than the row's limit.
            // A step of 20 in a 19-step row still counts in 合计 but in no step cell.
            if (const auto k = PlainWhole(p->step); k && *k <= steps) ++perStep[size_t(*k)];
        }
        const qsizetype n = qsizetype(group.size());
        QStringList line = {c1, c2, c3, total == Total::Plain ? QString::number(n) : CountText(n)};
        // A row with no steps and no split stops after 合计, which leaves its remaining cells
        // unfilled.
        if (steps > 0 || leaderSplit) {
            line << (leaderSplit ? CountText(leaders) : QString())
                 << (leaderSplit ? CountText(others) : QString());
            for (int k = 1; k <= steps; ++k)
                line << CountText(perStep[size_t(k)]);
        }
        t.rows << line;
    };
    const auto emptyPost = [](const Person& p) { return IsEmptyText(p.post); };
    const auto emptyStep = [](const Person& p) { return IsEmptyText(p.step); };

    const Group civil = of({StaffCategory::CivilServant});
    // Civil servants get the leader split and 14 step cells.
    addRow(CategoryText(StaffCategory::CivilServant), {}, {}, civil, Total::Plain, true, 14);
    // The U+001F separator keeps post "A1" with level "2" apart from post "A" with level "12".
    const auto civilByGrade = bucket(civil, [](const Person& p) -> std::optional<QString> {
        if (p.post.isNull() || p.level.isNull()) return std::nullopt;
        return p.post.text() + QChar(0x1f) + p.level.text();
    });
    for (const Row& post :
         m_db.query(u"select 职务, 级别起, 级别止 from gwyqd order by val(编号), 编号, rowid"_s)) {
        const QString name = post.text(u"职务"_s);
        // Both bounds are whole parts of the texts. For example, 级别止 "8" and 级别起 "10" give rows
        // for grades 8, 9 and 10, and a 级别止 above 级别起 gives no rows.
        const qint64 from = Val(post.text(u"级别止"_s)).wholePart();
        const qint64 to = Val(post.text(u"级别起"_s)).wholePart();
        for (qint64 g = from; g <= to; ++g) {
            const QString grade = QString::number(g);
            addRow({}, name, grade, civilByGrade.value(name + QChar(0x1f) + grade), Total::Blank, true, 14);
        }
    }
    // 见习 counts civil servants whose 职务 is the empty text; it has no step cells.
    addRow({}, u"见习"_s, {}, where(civil, emptyPost), Total::Blank, false, 0);

    // Both organ-worker categories together, with 19 step cells.
    const Group organ = of({StaffCategory::OrganSkilledWorker, StaffCategory::OrganGeneralWorker});
    addRow(u"机关工人"_s, {}, {}, organ, Total::Blank, false, 19);
    const auto skilledByGrade =
        bucket(of({StaffCategory::OrganSkilledWorker}), [&](const Person& p) { return column(p.post); });
    for (const QString& grade : StandardColumn(m_db, u"jggrzw"_s, u"技术等级"_s))
        addRow({}, grade, {}, skilledByGrade.value(grade), Total::Blank, false, 19);
    addRow(CategoryText(StaffCategory::OrganGeneralWorker), {}, {}, of({StaffCategory::OrganGeneralWorker}),
           Total::Plain, false, 19);
    // 学徒 counts organ workers of either category whose 档次 is the empty text.
    addRow({}, u"学徒(熟练)"_s, {}, where(organ, emptyStep), Total::Blank, false, 0);

    const Group managers = of({StaffCategory::InstitutionManagement});
    addRow(CategoryText(StaffCategory::InstitutionManagement), {}, {}, managers, Total::Blank, false, 65);
    const auto managersByPost = bucket(managers, [&](const Person& p) { return column(p.post); });
    for (const QString& post : StandardColumn(m_db, u"syglgw"_s, u"岗位"_s))
        addRow({}, post, {}, managersByPost.value(post), Total::Blank, false, 65);
    addRow({}, u" 见习 "_s, {}, where(managers, emptyPost), Total::Blank, false, 0);

    const Group professionals = of({StaffCategory::InstitutionProfessional});
    addRow(CategoryText(StaffCategory::InstitutionProfessional), {}, {}, professionals, Total::Blank, false,
           65);
    // Professionals are bucketed by 级别, which is compared with syzjgw's 岗位.
    const auto professionalsByLevel = bucket(professionals, [&](const Person& p) { return column(p.level); });
    for (const QString& post : StandardColumn(m_db, u"syzjgw"_s, u"岗位"_s))
        addRow({}, post, {}, professionalsByLevel.value(post), Total::Blank, false, 65);
    addRow({}, u"见习"_s, {}, where(professionals, [](const Person& p) { return IsEmptyText(p.level); }),
           Total::Blank, false, 0);

    // The category row counts the pay scale to 40 like its post rows: a worker at 薪级 20 or
    // above must not vanish from it.
    const Group workers =
        of({StaffCategory::InstitutionSkilledWorker, StaffCategory::InstitutionGeneralWorker});
    addRow(CategoryText(StaffCategory::InstitutionSkilledWorker), {}, {}, workers, Total::Plain, false, 40);
    const auto skilledByPost = bucket(of({StaffCategory::InstitutionSkilledWorker}),
                                      [&](const Person& p) { return column(p.post); });
    for (const QString& post : StandardColumn(m_db, u"syjggw"_s, u"岗位"_s))
        addRow({}, post, {}, skilledByPost.value(post), Total::Blank, false, 40);
    addRow(CategoryText(StaffCategory::InstitutionGeneralWorker), {}, {},
           of({StaffCategory::InstitutionGeneralWorker}), Total::Blank, false, 40);
    addRow({}, u"学徒(熟练)"_s, {}, where(workers, emptyStep), Total::Blank, false, 0);
    return t;
}

// Counts persons by service-year band, first per category and then, within each post, in four
// tenure rows. Persons whose figures are unknown are listed as incomplete.
StatTable Statistics::serviceYears(const StatScope& scope) {
    StatTable t = ServiceYearsHeader();
    std::vector<Person> persons = Load(m_db, m_method, scope);
    const QString year = m_clock.currentYear();
    // Both branches fill the same two optional fields; only the number of queries differs.
    if (m_method == Method::SetBased)
        AddYearsSetBased(m_db, scope, year, persons);
    else
        AddYearsPerPerson(m_db, year, persons);

    // A set, because one person can reach band and tenure in several rows. Only persons that some
    // counted row reaches are recorded.
    QSet<QString> incomplete;
    // A person whose start of work is unknown counts from the year 0, as far back as any band
    // goes: "41以上".
    const auto band = [&](const Person& p) {
        if (!p.serviceYears) {
            incomplete.insert(p.key);
            return 8;
        }
        // For example, 5 or less gives band 0, 6 to 10 give (y-1)/5 = 1, 40 gives 7 ("36~40"), and
        // 41 or more gives 8.
        const int y = *p.serviceYears;
        if (y <= 5) return 0;
        if (y >= 41) return 8;
        return (y - 1) / 5;
    };
    // Likewise an unknown start in the post: "16年以上".
    const auto tenure = [&](const Person& p) {
        if (!p.yearsInPost) {
            incomplete.insert(p.key);
            return 3;
        }
        const int y = *p.yearsInPost;
        if (y <= 5) return 0;
        if (y <= 10) return 1;
        if (y <= 15) return 2;
        return 3;
    };
    // Counts only service bands; tenure decides which of postBlock's rows a person lands in.
    const auto countRow = [&](const QString& c1, const QString& c2, const QString& c3,
                              const std::vector<const Person*>& group) {
        std::array<qsizetype, 9> bands{};
        for (const Person* p : group)
            ++bands[size_t(band(*p))];
        QStringList line = {c1, c2, c3, CountText(qsizetype(group.size()))};
        for (qsizetype n : bands)
            line << CountText(n);
        t.rows << line;
    };
    const auto select = [&](auto&& member) {
        std::vector<const Person*> group;
        for (const Person& p : persons)
            if (member(p)) group.push_back(&p);
        return group;
    };
    // Labels in the order of the indexes tenure returns.
    static const QStringList kTenures = {u"5年以下"_s, u"6~10年"_s, u"10~15年以下"_s, u"16年以上"_s};
    // Four rows per post, with the post name only on the first.
    const auto postBlock = [&](const QString& post, const std::vector<const Person*>& group) {
        std::array<std::vector<const Person*>, 4> byTenure;
        for (const Person* p : group)
            byTenure[size_t(tenure(*p))].push_back(p);
        for (int i = 0; i < 4; ++i)
            countRow({}, i == 0 ? post : QString(), kTenures[i], byTenure[size_t(i)]);
    };
    const auto of = [](const QString& category) {
        return [category](const Person& p) { return Is(p.category, category); };
    };
    const auto probation = [&](const QString& category) {
        // Probation counts persons of the category whose 职务 is the empty text, whatever their
        // level.
        countRow({}, u"见习试用"_s, {},
                 select([&](const Person& p) { return Is(p.category, category) && IsEmptyText(p.post); }));
    };
    const auto blocks = [&](const QString& category, const QString& table, const QString& column,
                            bool byLevel) {
        // As in postSummary, 专业技术 matches 级别 and the other categories match 职务.
        for (const QString& post : StandardColumn(m_db, table, column))
            postBlock(post, select([&](const Person& p) {
                          return Is(p.category, category) && Is(byLevel ? p.level : p.post, post);
                      }));
    };

    const QString civil = CategoryText(StaffCategory::CivilServant);
    const QString organSkilled = CategoryText(StaffCategory::OrganSkilledWorker);
    const QString organGeneral = CategoryText(StaffCategory::OrganGeneralWorker);
    const QString managers = CategoryText(StaffCategory::InstitutionManagement);
    const QString professionals = CategoryText(StaffCategory::InstitutionProfessional);
    const QString skilled = CategoryText(StaffCategory::InstitutionSkilledWorker);
    const QString general = CategoryText(StaffCategory::InstitutionGeneralWorker);

    countRow(civil, {}, {}, select(of(civil)));
    blocks(civil, u"gwyzwgz"_s, u"职务"_s, false);
    probation(civil);
    // Organ workers of both categories get a single row, with no post blocks and no probation row.
    countRow({}, u"机关工人"_s, {}, select([&](const Person& p) {
                 return Is(p.category, organSkilled) || Is(p.category, organGeneral);
             }));
    countRow(managers, {}, {}, select(of(managers)));
    blocks(managers, u"syglgw"_s, u"岗位"_s, false);
    probation(managers);
    countRow(professionals, {}, {}, select(of(professionals)));
    blocks(professionals, u"syzjgw"_s, u"岗位"_s, true);
    probation(professionals);
    countRow(skilled, {}, {}, select(of(skilled)));
    blocks(skilled, u"syjggw"_s, u"岗位"_s, false);
    probation(skilled);
    countRow(general, {}, {}, select(of(general)));
    // General institution workers get only a 普工 block, matched on 职务 "普工" exactly.
    postBlock(u"普工"_s,
              select([&](const Person& p) { return Is(p.category, general) && Is(p.post, u"普工"_s); }));
    probation(general);

    // Listed in load order as name (key), once per person.
    for (const Person& p : persons)
        if (incomplete.contains(p.key)) t.incomplete << u"%1（%2）"_s.arg(p.name.trimmed(), p.key);
    return t;
}

void DeleteUnitStaff(Db& db, const QString& unitCode) {
    records::StaffRecords(db).deleteUnitStaff(unitCode);
}

// Commits only after the staff, retiree and unit deletions have all returned.
void DeleteAllData(Db& db) {
    Transaction t(db);
    records::StaffRecords(db).deleteAllStaff();
    records::RetireeRecords(db).deleteAll();
    records::UnitRecords(db).deleteAll();
    t.commit();
}

} // namespace kav::exchange
