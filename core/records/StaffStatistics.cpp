#include "StaffStatistics.h"

#include "EducationRecords.h"
#include "Vocabulary.h"

namespace kav::records {

namespace {

using namespace Qt::StringLiterals;

// The persons of the scope as a condition on a staff row: every row when the scope is everybody,
// else the rows of the units in the temporary table.
QString InScope(const StatisticScope& scope, const QString& staff) {
    return scope.all ? u"1"_s : u"%1.单位编号 in (select code from temp.stat_units)"_s.arg(staff);
}

// The same as a condition on the person key of another table ("and ..."), nothing for everybody:
// the whole table is read in one pass then, where a person at a time would be read otherwise.
QString KeyInScope(const StatisticScope& scope) {
    return scope.all ? QString()
                     : u" and 序号 in (select s.序号 from dab s where "_s + InScope(scope, u"s"_s) + u")"_s;
}

const QString kStaffColumns =
    u"d.序号 as p_key, d.姓名 as p_name, d.性别 as p_sex, d.出生年月 as p_born, "
    u"d.工作时间 as p_work, d.职务类别 as p_cat, d.职务 as p_post, d.级别 as p_level, "
    u"d.档次 as p_step, d.身份证号 as p_id, d.银行账号 as p_bank"_s;

// In the order of the staff grid: 排序, then as entered.
const QString kStaffOrder = u" order by d.排序, d.rowid"_s;

DbText Text(const Row& r, int column) {
    return DbText::fromValue(r.at(column));
}

StaffFacts ReadStaff(const Row& r) {
    // The columns of kStaffColumns, in their order.
    StaffFacts p;
    p.key = r.at(0).toString();
    p.name = Text(r, 1);
    p.sex = Text(r, 2);
    p.born = Text(r, 3);
    p.workStart = Text(r, 4);
    p.category = Text(r, 5);
    p.post = Text(r, 6);
    p.level = Text(r, 7);
    p.step = Text(r, 8);
    p.idNumber = Text(r, 9);
    p.bankAccount = Text(r, 10);
    return p;
}

// Each person's newest salary row (of the rows the condition keeps) with its key as k, read in
// one pass over the rows grouped by person: max() of the key of the order that makes a row the
// newest picks the row, and the other columns come from it.
QString NewestRows(const StatisticScope& scope, const QString& rowCondition, const QString& columns) {
    return u"(select 序号 as k, max(sort_key("_s + SalaryRows::OldestFirstOrder() + u")) as newest, "_s +
           columns + u" from gzbd where 1"_s + KeyInScope(scope) + rowCondition + u" group by 序号)"_s;
}

} // namespace

void StaffStatistics::prepareScope(const StatisticScope& scope) {
    m_db.exec(u"create temp table if not exists stat_units (code text primary key)"_s);
    Transaction t(m_db);
    m_db.exec(u"delete from temp.stat_units"_s);
    if (!scope.all)
        for (const QString& code : scope.unitCodes)
            m_db.exec(u"insert or ignore into temp.stat_units (code) values (?)"_s, {code});
    t.commit();
}

void StaffStatistics::eachWithSalary(const StatisticScope& scope, const SalaryChoice& choice,
                                     const std::function<void(const StaffFacts&, const SalaryRow*)>& visit) {
    prepareScope(scope);
    QString rowCondition;
    QVariantList values;
    if (choice.ofYear) {
        rowCondition = u" and substr(执行年月, 1, 4) = ? and (? = '' or 变化原因 = ?)"_s;
        values << choice.year << choice.reason << choice.reason;
    }
    const QString sql = u"select "_s + kStaffColumns + u", g.k as p_row, g.* from dab d left join "_s +
                        NewestRows(scope, rowCondition, u"*"_s) + u" g on g.k = d.序号 where "_s +
                        InScope(scope, u"d"_s) + kStaffOrder;
    m_db.each(sql, values, [&](const Row& r) {
        const StaffFacts person = ReadStaff(r);
        if (r.at(11).isValid()) {
            const SalaryRow row = ReadRow(r, SalaryRows::Columns());
            visit(person, &row);
        } else {
            visit(person, nullptr);
        }
    });
}

void StaffStatistics::eachPerson(const StatisticScope& scope,
                                 const std::function<void(const StaffFacts&)>& visit) {
    prepareScope(scope);
    m_db.each(u"select "_s + kStaffColumns + u" from dab d where "_s + InScope(scope, u"d"_s) + kStaffOrder,
              {}, [&](const Row& r) { visit(ReadStaff(r)); });
}

std::vector<GradeStepGroup> StaffStatistics::gradeStepGroups(const StatisticScope& scope) {
    prepareScope(scope);
    const QString sql =
        u"select d.职务类别, d.职务, d.级别, d.档次, case when g.k is null then 0 when g.非领导 = ? then 1 "
        u"else 2 end as leader, count(*) from dab d left join "_s +
        NewestRows(scope, QString(), u"非领导"_s) + u" g on g.k = d.序号 where "_s + InScope(scope, u"d"_s) +
        u" group by d.职务类别, d.职务, d.级别, d.档次, leader"_s;
    std::vector<GradeStepGroup> groups;
    m_db.each(sql, {vocab::NoText()}, [&](const Row& r) {
        GradeStepGroup g;
        g.category = Text(r, 0);
        g.post = Text(r, 1);
        g.level = Text(r, 2);
        g.step = Text(r, 3);
        g.leader = GradeStepGroup::Leader(r.at(4).toInt());
        g.persons = r.at(5).toLongLong();
        groups.push_back(std::move(g));
    });
    return groups;
}

QString StaffStatistics::ServiceMonthsStatement(const StatisticScope& scope) {
    // Each month is the smallest trimmed month of the rows that qualify: the first of them in the
    // order of the person's rows, which is by the trimmed month.
    const QString withMonth = u"trim(ifnull(%1, '')) <> ''"_s;
    return u"select d.序号, d.姓名, d.职务类别, d.职务, d.级别, d.扣减年限, h.m, p.m, c.m from dab d "
           u"left join (select 序号 as k, min(trim(变化年月)) as m from jlb where trim(变化原因) = ? and "_s +
           withMonth.arg(u"变化年月"_s) + KeyInScope(scope) +
           u" group by 序号) h on h.k = d.序号 "
           u"left join (select j.序号 as k, min(trim(j.变化年月)) as m from jlb j join dab o on o.序号 = "
           u"j.序号 "
           u"where "_s +
           InScope(scope, u"o"_s) +
           u" and j.职务 = o.职务 and trim(ifnull(j.变化原因, '')) not in (?, ?) and "_s +
           withMonth.arg(u"j.变化年月"_s) +
           u" group by j.序号) p on p.k = d.序号 "
           u"left join (select 序号 as k, min(trim(执行年月)) as m from gzbd where trim(变化原因) = ? and "_s +
           withMonth.arg(u"执行年月"_s) + KeyInScope(scope) + u" group by 序号) c on c.k = d.序号 where "_s +
           InScope(scope, u"d"_s) + kStaffOrder;
}

QVariantList StaffStatistics::ServiceMonthsValues() {
    return {vocab::ChangeReasonText(vocab::ChangeReason::NewHire),
            vocab::ChangeReasonText(vocab::ChangeReason::Award),
            vocab::ChangeReasonText(vocab::ChangeReason::FloatToFixed),
            vocab::SalaryReasonText(vocab::SalaryReason::Confirmation)};
}

void StaffStatistics::eachWithServiceMonths(const StatisticScope& scope,
                                            const std::function<void(const ServiceFacts&)>& visit) {
    prepareScope(scope);
    m_db.each(ServiceMonthsStatement(scope), ServiceMonthsValues(), [&](const Row& r) {
        ServiceFacts f;
        f.key = r.at(0).toString();
        f.name = Text(r, 1);
        f.category = Text(r, 2);
        f.post = Text(r, 3);
        f.level = Text(r, 4);
        f.deductedYears = r.at(5);
        f.newHireMonth = r.at(6).toString();
        f.postStartMonth = r.at(7).toString();
        f.confirmationMonth = r.at(8).toString();
        visit(f);
    });
}

void StaffStatistics::eachCountedSchooling(
    const StatisticScope& scope, const std::function<void(const QString&, const QVariant&)>& visit) {
    prepareScope(scope);
    m_db.each(u"select 序号, 学制 from xlb where trim(套改学年) = ?"_s + KeyInScope(scope) +
                  u" order by 序号, "_s + EducationRecords::Order().oldestFirst(),
              {vocab::YesText()}, [&](const Row& r) { visit(r.at(0).toString(), r.at(1)); });
}

QStringList StaffStatistics::posts(PostList list) {
    static const struct {
        PostList list;
        const char16_t* table;
        const char16_t* column;
    } lists[] = {
        {PostList::CivilPosts, u"gwyzwgz", u"职务"},     {PostList::OrganGrades, u"jggrzw", u"技术等级"},
        {PostList::ManagementPosts, u"syglgw", u"岗位"}, {PostList::ProfessionalPosts, u"syzjgw", u"岗位"},
        {PostList::WorkerPosts, u"syjggw", u"岗位"},
    };
    for (const auto& l : lists) {
        if (l.list != list) continue;
        QStringList values;
        for (const Row& r : m_db.query(u"select %1 from %2 order by val(编号), 编号, rowid"_s.arg(
                 QString::fromUtf16(l.column), QString::fromUtf16(l.table))))
            values << r.at(0).toString();
        return values;
    }
    return {};
}

std::vector<CivilGradeRange> StaffStatistics::civilGradeRanges() {
    std::vector<CivilGradeRange> ranges;
    for (const Row& r :
         m_db.query(u"select 职务, 级别起, 级别止 from gwyqd order by val(编号), 编号, rowid"_s))
        ranges.push_back({r.at(0).toString(), r.at(1).toString(), r.at(2).toString()});
    return ranges;
}

} // namespace kav::records
