/*
 * Builds five staff statistics — current salaries, salary changes of a year, a post summary, grade
 * and step counts, and service-year bands — and their sheet forms. Each run takes its header from
 * StatHeader and sends its lines to a StatLines sink; the table-returning run collects them into
 * the table through TableLines. Persons come either from set-based StaffStatistics queries or one
 * at a time with their salary rows looked up separately, as m_method chooses, and both paths feed
 * the same visitor. The summary tables first lay out their rows from category and post lists, then
 * add each person to every row whose category and post match, and finally write the rows in their
 * laid-out order.
 */
#include "Statistics.h"

#include "RecordQueries.h"
#include "SalarySums.h"
#include "Values.h"
#include "Vocabulary.h"
#include "records/RetireeRecords.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"

#include <QHash>

#include <array>
#include <optional>
#include <vector>

namespace kav::statistics {

namespace {

using namespace Qt::StringLiterals;
using records::DbText;
using records::GradeStepGroup;
using records::SalaryChoice;
using records::SalaryRow;
using records::SalaryRows;
using records::StaffFacts;
using records::StaffStatistics;
using vocab::StaffCategory;
using PostList = StaffStatistics::PostList;

QString CategoryText(StaffCategory category) {
    return vocab::StaffCategoryText(category);
}

// The table's rows, for the callers that want the whole table.
class TableLines : public StatLines {
  public:
    // The sink appends to the table it refers to, so that table must outlive it.
    explicit TableLines(StatTable& table) : m_table(table) {}
    void add(const QStringList& line) override { m_table.rows << line; }

  private:
    StatTable& m_table;
};

// ---- the persons, set-based or one by one ----

using PersonVisit = std::function<void(const StaffFacts&, const SalaryRow*)>;

// Whether a row is the kind statistic 1 lists: of the year (the first four characters of
// 执行年月) and of the reason when one is given.
bool Accepts(const SalaryChoice& choice, const SalaryRow& r) {
    // When no year is asked for, every row is acceptable.
    if (!choice.ofYear) return true;
    // A NULL month never matches; otherwise only the first four characters are compared with the
    // year.
    if (r.month.isNull() || r.month.text().left(4) != choice.year) return false;
    // An empty reason accepts any row of the year, including one whose reason is NULL.
    return choice.reason.isEmpty() || (!r.reason.isNull() && r.reason.text() == choice.reason);
}

// Each person of the scope in the order of the staff grid, with the chosen salary row.
void EachPerson(Db& db, Statistics::Method method, const StatScope& scope, const SalaryChoice& choice,
                const PersonVisit& visit) {
    // The set-based path lets StaffStatistics pick each person's salary row itself.
    StaffStatistics statistics(db);
    if (method == Statistics::Method::SetBased) {
        statistics.eachWithSalary(scope, choice, visit);
        return;
    }
    std::vector<StaffFacts> persons;
    // The persons are gathered first, so the salary queries run only after the person walk has
    // ended.
    statistics.eachPerson(scope, [&](const StaffFacts& p) { persons.push_back(p); });
    SalaryRows salaries(db);
    for (const StaffFacts& p : persons) {
        std::optional<SalaryRow> row;
        if (!choice.ofYear) {
            // Without a year a person gets the newest salary row.
            row = salaries.newest(p.key);
        } else {
            // With a year, the last accepted row in the order inOrder gives is kept.
            for (const SalaryRow& r : salaries.inOrder(p.key))
                if (Accepts(choice, r)) row = r;
        }
        // A person with no matching row is still visited, with a null row, so callers can count
        // them.
        visit(p, row ? &*row : nullptr);
    }
}

// What the service-year counts need of a person: the two year figures, nothing when a record
// lacks the month they count from.
struct YearFacts {
    QString key;
    DbText name, category, post, level;
    // Empty when the month the figure counts from is missing.
    std::optional<int> serviceYears;
    std::optional<int> yearsInPost;
};

// The year of a 'YYYY.MM' month when the text starts with four digits.
std::optional<int> YearOfMonth(const QString& month) {
    // Leading blanks are skipped; a text with fewer than four characters yields nothing.
    const QString y = month.trimmed().left(4);
    if (y.size() != 4) return std::nullopt;
    for (QChar c : y)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return y.toInt();
}

void EachYearFacts(Db& db, Statistics::Method method, const StatScope& scope, const QString& year,
                   const std::function<void(const YearFacts&)>& visit) {
    StaffStatistics statistics(db);
    // The per-person path asks GetServiceYears and GetYearsInCurrentPost for each person in turn.
    if (method == Statistics::Method::PerPerson) {
        std::vector<StaffFacts> persons;
        statistics.eachPerson(scope, [&](const StaffFacts& p) { persons.push_back(p); });
        for (const StaffFacts& p : persons) {
            YearFacts f{p.key, p.name, p.category, p.post, p.level, std::nullopt, std::nullopt};
            const QString service = GetServiceYears(db, p.key, year);
            // An empty service text leaves serviceYears unset, which later counts as unknown.
            if (!service.isEmpty()) f.serviceYears = int(Val(service).wholePart());
            f.yearsInPost = GetYearsInCurrentPost(db, p.key, year);
            visit(f);
        }
        return;
    }
    // The year as a number, for the set-based arithmetic below.
    const int yearNumber = int(Val(year).wholePart());
    // The schooling that counts: the running sum rounded to a whole number (halves to even) after
    // each addition, in the order of graduation.
    QHash<QString, Amount> schooling;
    statistics.eachCountedSchooling(scope, [&](const QString& key, const QVariant& years) {
        // QHash::operator[] creates the person's sum at its default the first time the key
        // appears.
        Amount& sum = schooling[key];
        // With halves going to even, entries of 1.5 and then 2.5 give round(1.5) = 2 and then
        // round(2 + 2.5) = round(4.5) = 4, not 4.5.
        sum = rounding::HalfEvenWhole(sum + Val(years));
    });
    statistics.eachWithServiceMonths(scope, [&](const records::ServiceFacts& s) {
        YearFacts f{s.key, s.name, s.category, s.post, s.level, std::nullopt, std::nullopt};
        if (const auto start = YearOfMonth(s.newHireMonth)) {
            const Amount deducted = rounding::HalfEvenWhole(Val(s.deductedYears));
            // Both years are counted inclusively: a start nine years before the year gives 10, and
            // schooling 3 less a deduction of 1 adds 2, for 12.
            f.serviceYears = yearNumber - *start + 1 + int((schooling.value(s.key) - deducted).wholePart());
        }
        // The post's own record first; a month without a year gives way to the 转正定级 row.
        std::optional<int> start = YearOfMonth(s.postStartMonth);
        if (!start) start = YearOfMonth(s.confirmationMonth);
        // A post started in the year itself counts as 1 year.
        if (start) f.yearsInPost = yearNumber - *start + 1;
        visit(f);
    });
}

// ---- headers ----

StatColumn Col(const QString& caption, double width, SheetColumnKind kind = SheetColumnKind::Text,
               bool weighted = false) {
    // The width is in pixels unless weighted is set, in which case it is a share of the grid.
    StatColumn c;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.weighted = weighted;
    return c;
}

// W marks its width as a weight; ToSheetTable converts the two kinds differently.
StatColumn W(const QString& caption, double weight, SheetColumnKind kind = SheetColumnKind::Text) {
    return Col(caption, weight, kind, true);
}

constexpr auto Text = SheetColumnKind::Text;
constexpr auto Money = SheetColumnKind::Amount;
constexpr auto Count = SheetColumnKind::Count;

StatTable CurrentSalaryHeader() {
    StatTable t;
    t.kind = StatKind::CurrentSalary;
    // Two header rows make ToSheetTable merge each caption down over both rows.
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
                 W(u"级别"_s, 70, Count),
                 W(u"档次"_s, 60, Count),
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
    // Index 8 is the non-leader column of the list above; the index must move if columns are
    // inserted before it.
    t.columns[8].checkBox = true;
    return t;
}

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
                 W(u"级别"_s, 60, Count),
                 W(u"档次"_s, 70, Count),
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
    // Index 6 is the non-leader column of this list.
    t.columns[6].checkBox = true;
    return t;
}

StatTable PostSummaryHeader() {
    StatTable t;
    t.kind = StatKind::PostSummary;
    t.columns = {Col(u"职务类别"_s, 90), Col(u"职务"_s, 90), Col(u"人数"_s, 90, Count)};
    // Seven sums and then the average, in the order postSummary fills its sums array.
    for (const char16_t* c : {u"合计总额", u"基本工资总额", u"教护10%总额", u"津贴补贴总额", u"房贴总额",
                              u"特殊津贴总额", u"边远津贴总额", u"平均工资"})
        t.columns << Col(QString::fromUtf16(c), 110, Money);
    return t;
}

StatTable GradeStepHeader() {
    StatTable t;
    t.kind = StatKind::GradeSteps;
    t.columns = {Col(u"职务类别"_s, 80),          Col(u"职务"_s, 80),        Col(u"级别"_s, 50, Count),
                 Col(u"合计"_s, 60, Count),       Col(u"领导"_s, 60, Count), Col(u"非领导"_s, 70, Count),
                 Col(u"档次(薪级)1"_s, 90, Count)};
    // Step 1 has its own caption above, so the numbered columns start at 2 and end at 65.
    for (int step = 2; step <= 65; ++step)
        t.columns << Col(QString::number(step), 30, Count);
    // Probation comes after the 65 step columns.
    t.columns << Col(u"试用期"_s, 0, Count);
    return t;
}

const QStringList& ServiceBands() {
    static const QStringList bands = {u"5年以下"_s, u"6~10"_s,  u"11~15"_s, u"16~20"_s, u"21~25"_s,
                                      u"26~30"_s,   u"31~35"_s, u"36~40"_s, u"41以上"_s};
    return bands;
}

StatTable ServiceYearsHeader() {
    StatTable t;
    t.kind = StatKind::ServiceYears;
    t.columns = {Col(u"职务类别"_s, 70), Col(u"职务"_s, 70), Col(u"任职年限"_s, 70),
                 Col(u"合计"_s, 60, Count)};
    // The first band is wider than the rest.
    for (int i = 0; i < ServiceBands().size(); ++i)
        t.columns << Col(ServiceBands()[i], i == 0 ? 70 : 50, Count);
    return t;
}

// ---- lists ----

QString Trimmed(const DbText& t) {
    return t.trimmed();
}

QString NonLeaderMark(const DbText& t) {
    // Only the text 是 gives 1; any other text, blank or NULL gives 0.
    return t.trimmed() == u"是"_s ? u"1"_s : u"0"_s;
}

QStringList CurrentSalaryLine(int number, const StaffFacts& p, const SalaryRow& r) {
    // 24 cells in the order of CurrentSalaryHeader; the two lists must change together.
    return {QString::number(number), Trimmed(p.name),      Trimmed(p.sex),
            Trimmed(p.born),         Trimmed(p.workStart), Trimmed(r.month),
            r.category.text(),       r.post.text(),        NonLeaderMark(r.nonLeader),
            Trimmed(r.specialPost),  r.level.text(),       r.step.text(),
            r.postWage.text(),       r.gradeWage.text(),   r.teacherNurse.text(),
            r.allowance.text(),      r.housing.text(),     r.special1.text(),
            r.special2.text(),       r.special3.text(),    r.remote.text(),
            r.total.text(),          p.idNumber.text(),    p.bankAccount.text()};
}

QStringList SalaryChangeLine(int number, const StaffFacts& p, const SalaryRow& r) {
    // 21 cells in the order of SalaryChangeHeader.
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
    return !t.isNull() && t.text().isEmpty();
}

bool Is(const DbText& t, const QString& value) {
    // NULL never equals a value, not even an empty one.
    return !t.isNull() && t.text() == value;
}

QString CountText(qint64 n) {
    return BlankIfZero(QString::number(n));
}

// The whole number a text of a grade or step stands for when it is written plainly ("9", not
// "09" or " 9"); nothing otherwise.
std::optional<int> PlainWhole(const DbText& t) {
    if (t.isNull()) return std::nullopt;
    const QString s = t.text();
    // Empty texts, texts over six characters and those starting with 0 are refused, so neither "0"
    // nor "09" is ever counted as a step.
    if (s.isEmpty() || s.size() > 6 || s.front() == u'0') return std::nullopt;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return std::nullopt;
    return s.toInt();
}

// Rows of a table whose persons are found by category and by the column a post is matched on;
// a key never holds NULL, which matches nothing.
QString PostKey(const QString& category, const QString& value) {
    // The separator keeps ("a", "bc") and ("ab", "c") apart, unless a text itself holds that
    // character.
    return category + QChar(0x1f) + value;
}

} // namespace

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
    // Reached only for a value outside the listed kinds.
    return CurrentSalaryHeader();
}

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
    // The second header row is blank, and each column's caption is merged from row 0 to row 1 in
    // the same column.
    if (header.headerRows == 2) {
        sheet.headerRows << QStringList(captions.size(), QString());
        for (int c = 0; c < captions.size(); ++c)
            sheet.merges << SheetMerge{0, c, 1, c};
    }
    sheet.rows = rows;
    return sheet;
}

SheetTable ToSheetTable(const StatTable& header, int rowCount, std::function<QStringList(int)> rowAt) {
    // Rows are supplied on demand through rowAt instead of being stored in the sheet.
    SheetTable sheet = ToSheetTable(header, {});
    sheet.rowCount = rowCount;
    sheet.rowAt = std::move(rowAt);
    return sheet;
}

StatTable Statistics::run(StatKind kind, const StatScope& scope, const QString& year, const QString& reason) {
    StatTable table;
    TableLines lines(table);
    // The lines arrive in table.rows through the sink, while the header comes back separately and
    // is copied in field by field.
    const StatTable header = run(kind, scope, year, reason, lines);
    table.kind = header.kind;
    table.columns = header.columns;
    table.headerRows = header.headerRows;
    table.editable = header.editable;
    // incomplete is filled only by the service-year statistic, with persons whose years could not
    // be worked out.
    table.incomplete = header.incomplete;
    return table;
}

StatTable Statistics::run(StatKind kind, const StatScope& scope, const QString& year, const QString& reason,
                          StatLines& lines) {
    StatTable t = StatHeader(kind);
    switch (kind) {
    case StatKind::CurrentSalary:
        currentSalaries(scope, lines);
        break;
    case StatKind::SalaryChanges:
        salaryChanges(scope, year, reason, lines);
        break;
    case StatKind::PostSummary:
        postSummary(scope, lines);
        break;
    case StatKind::GradeSteps:
        gradeSteps(scope, lines);
        break;
    case StatKind::ServiceYears:
        // The service-year statistic writes the persons lacking a start month into the table's
        // list.
        serviceYears(scope, lines, t.incomplete);
        break;
    }
    return t;
}

StatTable Statistics::currentSalaries(const StatScope& scope) {
    return run(StatKind::CurrentSalary, scope);
}

StatTable Statistics::salaryChanges(const StatScope& scope, const QString& year, const QString& reason) {
    return run(StatKind::SalaryChanges, scope, year, reason);
}

StatTable Statistics::postSummary(const StatScope& scope) {
    return run(StatKind::PostSummary, scope);
}

StatTable Statistics::gradeSteps(const StatScope& scope) {
    return run(StatKind::GradeSteps, scope);
}

StatTable Statistics::serviceYears(const StatScope& scope) {
    return run(StatKind::ServiceYears, scope);
}

void Statistics::currentSalaries(const StatScope& scope, StatLines& lines) {
    // The running number counts every person in scope: one without a row leaves a gap.
    int number = 0;
    EachPerson(m_db, m_method, scope, {}, [&](const StaffFacts& p, const SalaryRow* row) {
        ++number;
        if (row) lines.add(CurrentSalaryLine(number, p, *row));
    });
}

void Statistics::salaryChanges(const StatScope& scope, const QString& year, const QString& reason,
                               StatLines& lines) {
    int number = 0;
    // The true flag limits the rows to the year and reason given.
    EachPerson(m_db, m_method, scope, SalaryChoice{true, year, reason},
               [&](const StaffFacts& p, const SalaryRow* row) {
                   ++number;
                   if (row) lines.add(SalaryChangeLine(number, p, *row));
               });
}

void Statistics::postSummary(const StatScope& scope, StatLines& lines) {
    struct Group {
        QString category, post;
        qint64 persons = 0;
        // In order: total, basic pay, the 10% allowance, subsidies, housing, specials, remote.
        Amount sums[7];
    };
    struct Category {
        StaffCategory category;
        std::optional<PostList> posts; // none: the category row alone
        bool byLevel;                  // posts matched against 级别 instead of 职务
    };
    // The rows follow this order; categories with no post list get only their category row.
    static const Category categories[] = {
        {StaffCategory::CivilServant, PostList::CivilPosts, false},
        {StaffCategory::OrganSkilledWorker, PostList::OrganGrades, false},
        {StaffCategory::OrganGeneralWorker, std::nullopt, false},
        {StaffCategory::InstitutionManagement, PostList::ManagementPosts, false},
        {StaffCategory::InstitutionProfessional, PostList::ProfessionalPosts, true},
        {StaffCategory::InstitutionSkilledWorker, PostList::WorkerPosts, false},
        {StaffCategory::InstitutionGeneralWorker, std::nullopt, false},
    };
    // The rows in their order, and where each person counts: the category row, and every row of
    // the category's table that holds the person's post (a table may list a post twice).
    std::vector<Group> groups;
    QHash<QString, std::pair<int, bool>> categoryRow; // the row and whether posts go by 级别
    QHash<QString, std::vector<int>> postRows;
    StaffStatistics statistics(m_db);
    for (const Category& c : categories) {
        const QString category = CategoryText(c.category);
        // Categories are found by their text, so a person whose category text is not one of these
        // counts nowhere.
        categoryRow.insert(category, {int(groups.size()), c.byLevel});
        groups.push_back({category, QString(), 0, {}});
        if (!c.posts) continue;
        for (const QString& post : statistics.posts(*c.posts)) {
            // A post listed twice gets two rows, and a matching person is added to both.
            postRows[PostKey(category, post)].push_back(int(groups.size()));
            groups.push_back({QString(), post, 0, {}});
        }
    }

    using namespace salarysums;
    // A group's sums are rounded to cents at each person's addition; a row's own parts are added
    // exactly. Persons come in the order of the staff grid, which fixes the order of additions.
    const auto add = [](Group& g, const SalaryRow* row) {
        // A person without a salary row is counted in persons but adds nothing to the sums, so the
        // average falls.
        ++g.persons;
        if (!row) return;
        const RowAmounts amounts = RowAmounts::of(*row);
        const Amount parts[7] = {Val(row->total.text()),    Pay(amounts),
                                 Val(amounts.teacherNurse), Val(amounts.subsidy),
                                 Val(amounts.housing),      AllowanceSum(amounts, Allowance::Specials),
                                 Val(amounts.remote)};
        for (int i = 0; i < 7; ++i)
            g.sums[i] = AddRoundedCents(g.sums[i], parts[i]);
    };
    EachPerson(m_db, m_method, scope, {}, [&](const StaffFacts& p, const SalaryRow* row) {
        // NULL or unknown categories are skipped entirely.
        if (p.category.isNull()) return;
        const auto c = categoryRow.constFind(p.category.text());
        if (c == categoryRow.cend()) return;
        add(groups[size_t(c->first)], row);
        // Professionals are matched on 级别; all the others on 职务.
        const DbText& matched = c->second ? p.level : p.post;
        if (matched.isNull()) return;
        if (const auto rows = postRows.constFind(PostKey(p.category.text(), matched.text()));
            rows != postRows.cend())
            for (const int i : *rows)
                add(groups[size_t(i)], row);
    });
    for (const Group& g : groups) {
        // The average is the total over all persons, rounded half up to cents: 1000.00 over 3
        // persons gives 333.33; a row with nobody shows an empty Amount.
        const Amount average =
            g.persons == 0 ? Amount()
                           : g.sums[0].mulDiv(1, g.persons, Rounding::HalfUp).rounded(2, Rounding::HalfUp);
        QStringList line = {g.category, g.post, QString::number(g.persons)};
        for (const Amount& s : g.sums)
            line << s.toPlain();
        line << average.toPlain();
        lines.add(line);
    }
}

void Statistics::gradeSteps(const StatScope& scope, StatLines& lines) {
    std::vector<GradeStepGroup> all;
    // Set-based groups each carry a count of persons; the per-person path makes one group of one
    // for each person.
    if (m_method == Method::SetBased) {
        all = StaffStatistics(m_db).gradeStepGroups(scope);
    } else {
        // One group a person.
        EachPerson(m_db, m_method, scope, {}, [&](const StaffFacts& p, const SalaryRow* row) {
            GradeStepGroup g{p.category, p.post, p.level, p.step, GradeStepGroup::Leader::NoSalaryRow, 1};
            if (row)
                g.leader = Is(row->nonLeader, vocab::NoText()) ? GradeStepGroup::Leader::Leader
                                                               : GradeStepGroup::Leader::NonLeader;
            all.push_back(std::move(g));
        });
    }
    using Group = std::vector<const GradeStepGroup*>;

    // The groups by category, and within a category by the column a post row matches, so each
    // row counts its own persons only: a province has hundreds of rows.
    QHash<QString, Group> byCategory;
    for (const GradeStepGroup& g : all)
        if (!g.category.isNull()) byCategory[g.category.text()].push_back(&g);
    // of joins the groups of several categories; looking up a category with no groups adds an
    // empty entry, which is harmless.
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
        for (const GradeStepGroup* g : group)
            if (member(*g)) out.push_back(g);
        return out;
    };
    // A NULL column matches no post.
    const auto bucket = [](const Group& group, auto&& key) {
        QHash<QString, Group> buckets;
        for (const GradeStepGroup* g : group)
            if (const std::optional<QString> k = key(*g)) buckets[*k].push_back(g);
        return buckets;
    };
    const auto column = [](const DbText& text) {
        return text.isNull() ? std::nullopt : std::optional<QString>(text.text());
    };

    enum class Total { Blank, Plain };
    // One row: the three label cells, 合计, the optional leader split and n step cells.
    const auto addRow = [&](const QString& c1, const QString& c2, const QString& c3, const Group& group,
                            Total total, bool leaderSplit, int steps) {
        qint64 n = 0, leaders = 0, others = 0;
        // Index 0 is unused so that step k can index perStep directly.
        std::vector<qint64> perStep(size_t(steps) + 1, 0);
        for (const GradeStepGroup* g : group) {
            n += g->persons;
            if (leaderSplit && g->leader == GradeStepGroup::Leader::Leader) leaders += g->persons;
            if (leaderSplit && g->leader == GradeStepGroup::Leader::NonLeader) others += g->persons;
            // A step above the row's limit, or one not written plainly, still counts in the total
            // but in no step cell.
            if (const auto k = PlainWhole(g->step); k && *k <= steps) perStep[size_t(*k)] += g->persons;
        }
        // A Plain total shows 0, while a Blank one goes through CountText.
        QStringList line = {c1, c2, c3, total == Total::Plain ? QString::number(n) : CountText(n)};
        // Rows with no steps and no split, the probation and apprentice rows, end after the total.
        if (steps > 0 || leaderSplit) {
            line << (leaderSplit ? CountText(leaders) : QString())
                 << (leaderSplit ? CountText(others) : QString());
            for (int k = 1; k <= steps; ++k)
                line << CountText(perStep[size_t(k)]);
        }
        lines.add(line);
    };
    const auto emptyPost = [](const GradeStepGroup& g) { return IsEmptyText(g.post); };
    const auto emptyStep = [](const GradeStepGroup& g) { return IsEmptyText(g.step); };
    StaffStatistics statistics(m_db);

    const Group civil = of({StaffCategory::CivilServant});
    // The civil servant row splits leaders from non-leaders and counts steps up to 14.
    addRow(CategoryText(StaffCategory::CivilServant), {}, {}, civil, Total::Plain, true, 14);
    // Civil servants are matched on post and grade together.
    const auto civilByGrade = bucket(civil, [](const GradeStepGroup& g) -> std::optional<QString> {
        if (g.post.isNull() || g.level.isNull()) return std::nullopt;
        return PostKey(g.post.text(), g.level.text());
    });
    for (const records::CivilGradeRange& post : statistics.civilGradeRanges()) {
        // A post's rows run from the whole number in gradeTo up to the one in gradeFrom, one row
        // per grade; when gradeTo is the larger, the post gets no row.
        const qint64 from = Val(post.gradeTo).wholePart();
        const qint64 to = Val(post.gradeFrom).wholePart();
        for (qint64 grade = from; grade <= to; ++grade) {
            const QString text = QString::number(grade);
            addRow({}, post.post, text, civilByGrade.value(PostKey(post.post, text)), Total::Blank, true, 14);
        }
    }
    // An empty post text (not NULL) counts as probation.
    addRow({}, u"见习"_s, {}, where(civil, emptyPost), Total::Blank, false, 0);

    const Group organ = of({StaffCategory::OrganSkilledWorker, StaffCategory::OrganGeneralWorker});
    // The organ worker row covers both organ categories.
    addRow(u"机关工人"_s, {}, {}, organ, Total::Blank, false, 19);
    const auto skilledByGrade = bucket(of({StaffCategory::OrganSkilledWorker}),
                                       [&](const GradeStepGroup& g) { return column(g.post); });
    for (const QString& grade : statistics.posts(PostList::OrganGrades))
        addRow({}, grade, {}, skilledByGrade.value(grade), Total::Blank, false, 19);
    addRow(CategoryText(StaffCategory::OrganGeneralWorker), {}, {}, of({StaffCategory::OrganGeneralWorker}),
           Total::Plain, false, 19);
    // Organ workers with an empty step text are counted as apprentices.
    addRow({}, u"学徒(熟练)"_s, {}, where(organ, emptyStep), Total::Blank, false, 0);

    const Group managers = of({StaffCategory::InstitutionManagement});
    addRow(CategoryText(StaffCategory::InstitutionManagement), {}, {}, managers, Total::Blank, false, 65);
    const auto managersByPost = bucket(managers, [&](const GradeStepGroup& g) { return column(g.post); });
    for (const QString& post : statistics.posts(PostList::ManagementPosts))
        addRow({}, post, {}, managersByPost.value(post), Total::Blank, false, 65);
    addRow({}, u" 见习 "_s, {}, where(managers, emptyPost), Total::Blank, false, 0);

    const Group professionals = of({StaffCategory::InstitutionProfessional});
    addRow(CategoryText(StaffCategory::InstitutionProfessional), {}, {}, professionals, Total::Blank, false,
           65);
    // Professional posts are matched on 级别, as in the post summary.
    const auto professionalsByLevel =
        bucket(professionals, [&](const GradeStepGroup& g) { return column(g.level); });
    for (const QString& post : statistics.posts(PostList::ProfessionalPosts))
        addRow({}, post, {}, professionalsByLevel.value(post), Total::Blank, false, 65);
    addRow({}, u"见习"_s, {},
           where(professionals, [](const GradeStepGroup& g) { return IsEmptyText(g.level); }), Total::Blank,
           false, 0);

    // The category row counts the pay scale to 40 like its post rows: a worker at 薪级 20 or
    // above must not vanish from it.
    const Group workers =
        of({StaffCategory::InstitutionSkilledWorker, StaffCategory::InstitutionGeneralWorker});
    addRow(CategoryText(StaffCategory::InstitutionSkilledWorker), {}, {}, workers, Total::Plain, false, 40);
    const auto skilledByPost = bucket(of({StaffCategory::InstitutionSkilledWorker}),
                                      [&](const GradeStepGroup& g) { return column(g.post); });
    for (const QString& post : statistics.posts(PostList::WorkerPosts))
        addRow({}, post, {}, skilledByPost.value(post), Total::Blank, false, 40);
    // General workers also have a row of their own below the combined one.
    addRow(CategoryText(StaffCategory::InstitutionGeneralWorker), {}, {},
           of({StaffCategory::InstitutionGeneralWorker}), Total::Blank, false, 40);
    // Institution workers with an empty step text are counted as apprentices.
    addRow({}, u"学徒(熟练)"_s, {}, where(workers, emptyStep), Total::Blank, false, 0);
}

void Statistics::serviceYears(const StatScope& scope, StatLines& lines, QStringList& incomplete) {
    // The rows in their order: a category or probation row counts its persons by service band, a
    // post block by tenure group and band.
    struct Counts {
        QString c1, c2;
        bool block = false;
        // Rows that are not blocks use only cells[0].
        std::array<std::array<qint64, 9>, 4> cells{}; // [tenure group][band]; one group outside blocks
    };
    std::vector<Counts> rows;
    // Both organ categories point to the one organ worker row.
    QHash<QString, std::vector<int>> categoryRows; // a category's row (two categories share one)
    QHash<QString, int> probationRows;
    QHash<QString, std::vector<int>> blockRows; // PostKey(category, post)
    // A category's presence here also says it has post blocks; the value says whether they match
    // on 级别.
    QHash<QString, bool> blocksByLevel;
    StaffStatistics statistics(m_db);
    const auto categoryRow = [&](const QString& c1, const QString& c2, const QStringList& categories) {
        for (const QString& c : categories)
            categoryRows[c].push_back(int(rows.size()));
        rows.push_back({c1, c2});
    };
    const auto probation = [&](const QString& category) {
        probationRows.insert(category, int(rows.size()));
        rows.push_back({QString(), u"见习试用"_s});
    };
    const auto blocks = [&](const QString& category, const QStringList& posts, bool byLevel) {
        blocksByLevel.insert(category, byLevel);
        for (const QString& post : posts) {
            blockRows[PostKey(category, post)].push_back(int(rows.size()));
            rows.push_back({QString(), post, true});
        }
    };

    const QString civil = CategoryText(StaffCategory::CivilServant);
    const QString managers = CategoryText(StaffCategory::InstitutionManagement);
    const QString professionals = CategoryText(StaffCategory::InstitutionProfessional);
    const QString skilled = CategoryText(StaffCategory::InstitutionSkilledWorker);
    const QString general = CategoryText(StaffCategory::InstitutionGeneralWorker);
    categoryRow(civil, {}, {civil});
    blocks(civil, statistics.posts(PostList::CivilPosts), false);
    probation(civil);
    categoryRow(
        {}, u"机关工人"_s,
        {CategoryText(StaffCategory::OrganSkilledWorker), CategoryText(StaffCategory::OrganGeneralWorker)});
    categoryRow(managers, {}, {managers});
    blocks(managers, statistics.posts(PostList::ManagementPosts), false);
    probation(managers);
    categoryRow(professionals, {}, {professionals});
    blocks(professionals, statistics.posts(PostList::ProfessionalPosts), true);
    probation(professionals);
    categoryRow(skilled, {}, {skilled});
    blocks(skilled, statistics.posts(PostList::WorkerPosts), false);
    probation(skilled);
    categoryRow(general, {}, {general});
    // General workers have a single block, 普工.
    blocks(general, {u"普工"_s}, false);
    probation(general);

    // A person whose start of work is unknown counts from the year 0, as far back as any band
    // goes: "41以上"; likewise an unknown start in the post: "16年以上". Either is named to the
    // clerk, so the records can be completed.
    const auto band = [](const std::optional<int>& years) {
        // Bands: up to 5 years gives 0; 6–10 gives (6−1)/5 = 1; 36–40 gives 7; 41 or more gives 8.
        if (!years) return 8;
        const int y = *years;
        if (y <= 5) return 0;
        if (y >= 41) return 8;
        return (y - 1) / 5;
    };
    const auto tenure = [](const std::optional<int>& years) {
        // Tenure groups: up to 5, 6–10, 11–15, and the rest; an unknown tenure falls in the last.
        if (!years) return 3;
        const int y = *years;
        if (y <= 5) return 0;
        if (y <= 10) return 1;
        if (y <= 15) return 2;
        return 3;
    };
    // Years are counted up to the clock's current year.
    EachYearFacts(m_db, m_method, scope, m_clock.currentYear(), [&](const YearFacts& p) {
        if (p.category.isNull()) return;
        const QString category = p.category.text();
        const int b = band(p.serviceYears);
        bool counted = false, inBlock = false;
        // A category row takes each person of its categories in cells[0] of their band.
        for (const int i : categoryRows.value(category)) {
            ++rows[size_t(i)].cells[0][size_t(b)];
            counted = true;
        }
        if (const auto probationRow = probationRows.constFind(category);
            probationRow != probationRows.cend() && IsEmptyText(p.post)) {
            ++rows[size_t(*probationRow)].cells[0][size_t(b)];
            counted = true;
        }
        // QHash::value gives false for a category without blocks, and the contains check that
        // follows skips those categories.
        const DbText& matched = blocksByLevel.value(category) ? p.level : p.post;
        if (blocksByLevel.contains(category) && !matched.isNull()) {
            for (const int i : blockRows.value(PostKey(category, matched.text()))) {
                ++rows[size_t(i)].cells[size_t(tenure(p.yearsInPost))][size_t(b)];
                counted = inBlock = true;
            }
        }
        // Only persons who were counted somewhere are named, with the key added to tell apart
        // persons of the same name.
        if ((counted && !p.serviceYears) || (inBlock && !p.yearsInPost))
            incomplete << u"%1（%2）"_s.arg(p.name.trimmed(), p.key);
    });

    static const QStringList kTenures = {u"5年以下"_s, u"6~10年"_s, u"10~15年以下"_s, u"16年以上"_s};
    const auto countLine = [&](const QString& c1, const QString& c2, const QString& c3,
                               const std::array<qint64, 9>& bands) {
        qint64 total = 0;
        for (const qint64 n : bands)
            total += n;
        QStringList line = {c1, c2, c3, CountText(total)};
        for (const qint64 n : bands)
            line << CountText(n);
        lines.add(line);
    };
    for (const Counts& row : rows) {
        if (!row.block) {
            countLine(row.c1, row.c2, {}, row.cells[0]);
            continue;
        }
        // A block writes four lines, one per tenure group, with the post named only on the first.
        for (int g = 0; g < 4; ++g)
            countLine({}, g == 0 ? row.c2 : QString(), kTenures[g], row.cells[size_t(g)]);
    }
}

void DeleteUnitStaff(Db& db, const QString& unitCode) {
    // Both deletions are done entirely by StaffRecords.
    records::StaffRecords(db).deleteUnitStaff(unitCode);
}

void DeleteAllData(Db& db) {
    records::StaffRecords(db).deleteAllData();
}

} // namespace kav::statistics
