#include "RecordQueries.h"

#include "SqlBuild.h"

#include <optional>

namespace kav {

namespace {

using namespace Qt::StringLiterals;

const QString kFirstSchool = u"初中"_s;

// The year of a 'YYYY.MM' month as a whole number, or nullopt when the text does not start
// with four digits (an empty or damaged month gives no year to count from).
std::optional<int> yearOf(const QString& month) {
    const QString y = month.trimmed().left(4);
    if (y.size() != 4) return std::nullopt;
    for (QChar c : y)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return y.toInt();
}

int yearNumber(const QString& year) {
    return int(Val(year).wholePart());
}

QString educationOrFirstSchool(const RecordSet& rs) {
    if (rs.isEmpty()) return kFirstSchool;
    const QString e = rs.first().text(u"学历"_s).trimmed();
    return e.isEmpty() ? kFirstSchool : e;
}

// The year of the earliest 新参加工作 career record, when it has a month.
std::optional<int> startYear(Db& db, const QString& personKey) {
    const RecordSet rs =
        db.query(u"select 变化年月 from jlb where 序号 = ? and trim(变化原因) = '新参加工作' "
                 u"and trim(ifnull(变化年月, '')) <> '' order by 变化年月, rowid limit 1"_s,
                 {personKey});
    if (rs.isEmpty()) return std::nullopt;
    return yearOf(rs.first().text(u"变化年月"_s));
}

} // namespace

int EducationRung(const QString& education) {
    static const QHash<QString, int> rungs = {
        {u"初中"_s, 1},       {u"高中"_s, 2},     {u"中专"_s, 2},   {u"专科"_s, 3},       {u"大学专科"_s, 3},
        {u"本科"_s, 4},       {u"大学本科"_s, 4}, {u"双学士"_s, 5}, {u"研究生班"_s, 5},   {u"硕士"_s, 6},
        {u"硕士研究生"_s, 6}, {u"研究生"_s, 6},   {u"博士"_s, 7},   {u"博士研究生"_s, 7},
    };
    return rungs.value(education.trimmed(), 0);
}

QString GetLatestEducation(Db& db, const QString& personKey) {
    return educationOrFirstSchool(db.query(
        u"select 学历 from xlb where 序号 = ? order by 毕业年月 desc, rowid desc limit 1"_s, {personKey}));
}

QString GetEducationAt(Db& db, const QString& personKey, const QString& month) {
    return educationOrFirstSchool(db.query(u"select 学历 from xlb where 序号 = ? and 毕业年月 <= ? "
                                           u"order by 毕业年月 desc, rowid desc limit 1"_s,
                                           {personKey, month}));
}

QString GetLatestGraduationIfSeveral(Db& db, const QString& personKey) {
    const RecordSet rs = db.query(
        u"select 毕业年月 from xlb where 序号 = ? order by 毕业年月 desc, rowid desc limit 2"_s, {personKey});
    return rs.size() >= 2 ? rs.first().text(u"毕业年月"_s) : QString();
}

QString GetStartWorkMonth(Db& db, const QString& personKey) {
    // A row without a month says nothing about when work began; sorted first it would hide the
    // real start and stop every yearly raise that waits on it.
    const RecordSet rs = db.query(u"select 变化年月, 变化原因 from jlb where 序号 = ? "
                                  u"and trim(ifnull(变化年月, '')) <> '' order by 变化年月, rowid limit 1"_s,
                                  {personKey});
    if (rs.isEmpty() || rs.first().text(u"变化原因"_s).trimmed() != u"新参加工作"_s) return kNoMonth;
    const QString month = rs.first().text(u"变化年月"_s);
    db.exec(u"delete from khb where 序号 = ? and 考核年度 = ? and 考核结果 = '不定等次'"_s,
            {personKey, month.left(4)});
    return month;
}

int GetSchoolingAdjustment(Db& db, const QString& personKey) {
    const Amount deducted = Val(db.scalar(u"select 扣减年限 from dab where 序号 = ? limit 1"_s, {personKey}))
                                .rounded(0, Rounding::HalfEven);
    Amount sum;
    // The running sum is rounded after each addition, so the order of the records matters:
    // they are taken in the order of graduation.
    for (const Row& r : db.query(u"select 学制 from xlb where 序号 = ? and 套改学年 = '是' "
                                 u"order by 毕业年月, rowid"_s,
                                 {personKey}))
        sum = (sum + Val(r.text(u"学制"_s))).rounded(0, Rounding::HalfEven);
    return int((sum - deducted).wholePart());
}

QString GetServiceYears(Db& db, const QString& personKey, const QString& year) {
    const auto start = startYear(db, personKey);
    if (!start) return QString();
    return QString::number(yearNumber(year) - *start + 1 + GetSchoolingAdjustment(db, personKey));
}

QString GetCreditedServiceYears(Db& db, const QString& personKey, const QString& year) {
    const auto start = startYear(db, personKey);
    if (!start) return QString();
    return QString::number(yearNumber(year) - *start + 1 + GetSchoolingAdjustment(db, personKey) -
                           CountWeakAppraisalsBefore(db, personKey, year));
}

int GetYearsInCurrentPost(Db& db, const QString& personKey, const QString& year) {
    const QVariant post = db.scalar(u"select 职务 from dab where 序号 = ? limit 1"_s, {personKey});
    std::optional<int> start;
    if (post.isValid()) {
        const RecordSet rs =
            db.query(u"select 变化年月 from jlb where 序号 = ? and 职务 = ? "
                     u"and ifnull(trim(变化原因), '') not in ('奖励', '浮转固') "
                     u"and trim(ifnull(变化年月, '')) <> '' order by 变化年月, rowid limit 1"_s,
                     {personKey, post});
        if (!rs.isEmpty()) start = yearOf(rs.first().text(u"变化年月"_s));
    }
    if (!start) {
        const RecordSet rs =
            db.query(u"select 执行年月 from gzbd where 序号 = ? and trim(变化原因) = '转正定级' "
                     u"and trim(ifnull(执行年月, '')) <> '' order by 执行年月, rowid limit 1"_s,
                     {personKey});
        if (!rs.isEmpty()) start = yearOf(rs.first().text(u"执行年月"_s));
    }
    if (!start) return 0;
    return yearNumber(year) - *start + 1;
}

int CountWeakAppraisalsBefore(Db& db, const QString& personKey, const QString& year) {
    return db
        .scalar(u"select count(*) from khb where 序号 = ? and 考核年度 < ? "
                u"and 考核结果 in ('不称职', '不合格', '不定等次', '基本称职', '基本合格')"_s,
                {personKey, year})
        .toInt();
}

bool HasCategoryChanged(Db& db, const QString& personKey) {
    const RecordSet rs = db.query(
        u"select 职务类别 from jlb where 序号 = ? order by 变化年月 desc, rowid desc limit 2"_s, {personKey});
    if (rs.size() < 2) return false;
    return rs.at(0).text(u"职务类别"_s) != rs.at(1).text(u"职务类别"_s);
}

QString GetLastChangeMonth(Db& db, const QString& personKey) {
    return NzText(db.scalar(u"select max(执行年月) from gzbd where 序号 = ?"_s, {personKey})).trimmed();
}

QString BlankIfZero(const QString& value) {
    return Val(value).isZero() ? QString() : value;
}

QString BlankIfZero(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    return BlankIfZero(value.toString());
}

} // namespace kav
