/*
 * Looks up post wages, grade wages, starting grades, ceilings and increments in the standard
 * tables, choosing table and key columns by the parsed staff category. Each query is
 * parameterised, and the first row's first column is read. A missing row yields empty text
 * silently, while an existing row with an empty amount is reported through noteEmpty. The fixed
 * name lists translate institution level numbers to post names and back. Several look-ups take the
 * post by reference and rewrite it into the form their table is keyed by. Their rvalue overloads
 * run the same look-up on a local copy.
 */
#include "StandardLookups.h"

#include "EntryPosts.h"
#include "RecordQueries.h"
#include "Standards.h"
#include "Values.h"
#include "Vocabulary.h"
#include "records/CareerEvents.h"

#include <optional>

namespace kav {

namespace {

using namespace Qt::StringLiterals;

// The first column of the first row as text (NULL reads as the empty text), or nullopt when the
// query finds no row. Tables and columns come from the fixed texts of this file only.
std::optional<QString> firstValue(Standards& standards, const QString& sql, const QVariantList& values) {
    const RecordSet rs = standards.query(sql, values);
    // No row gives nullopt, while a row whose value is NULL gives an empty string, so callers can
    // tell the two apart.
    if (rs.isEmpty()) return std::nullopt;
    const QVariant v = rs.first().at(0);
    return v.isValid() ? v.toString() : QString();
}

QString trimmedOrEmpty(const std::optional<QString>& v) {
    return v ? v->trimmed() : QString();
}

// A wage from a standard table: the trimmed amount, empty without a row. A row that is there
// with an empty amount is noted, so that the computation tells the clerk it prices from a
// standard still to be entered.
// The key is named by the look-up's key columns and values, put into words only when noted.
QString keyText(const QVariantList& columnsAndValues) {
    QStringList parts;
    // Values are read in pairs, and a trailing unpaired element is dropped. Example: {"岗位", "科员"}
    // gives "岗位=科员", with pairs joined by a full-width comma.
    for (qsizetype i = 0; i + 1 < columnsAndValues.size(); i += 2)
        parts << columnsAndValues.at(i).toString() + u"="_s + columnsAndValues.at(i + 1).toString();
    return parts.join(u"，"_s);
}

QString wageOf(Standards& standards, const QString& sql, const QVariantList& values, const char16_t* table,
               std::initializer_list<const char16_t*> keyColumns) {
    const std::optional<QString> v = firstValue(standards, sql, values);
    // A missing row is not noted. Only a row that exists with a blank amount is.
    if (!v) return QString();
    QString wage = v->trimmed();
    if (wage.isEmpty()) {
        QVariantList named;
        qsizetype i = 0;
        for (const char16_t* column : keyColumns)
            if (i < values.size()) named << QString::fromUtf16(column) << values.at(i++);
        standards.noteEmpty(QString::fromUtf16(table), keyText(named));
    }
    return wage;
}

// 事业管理: post level 1 (省部级) to 10 (办事员).
const QStringList& managementNames() {
    static const QStringList names = {u"省部级"_s, u"副省部级"_s, u"厅局级"_s, u"副厅局级"_s,
                                      u"县处级"_s, u"副县处级"_s, u"乡科级"_s, u"副乡科级"_s,
                                      u"科员"_s,   u"办事员"_s};
    return names;
}

// 事业技工: post level 1 (高级技师) to 5 (初级工).
const QStringList& skilledNames() {
    static const QStringList names = {u"高级技师"_s, u"技师"_s, u"高级工"_s, u"中级工"_s, u"初级工"_s};
    return names;
}

// 事业专技: the five post names with their levels.
struct NameLevel {
    const char16_t* name;
    const char16_t* level;
};
const NameLevel kProfessional[] = {
    {u"正高级", u"4"}, {u"副高级", u"7"}, {u"中级", u"10"}, {u"助理级", u"12"}, {u"员级", u"13"},
};

// The technical grades of 机关技工 (the same names as the 事业技工 posts).
bool isTechnicalGrade(const QString& post) {
    return skilledNames().contains(post);
}

// The level number "1" to "n" of a list position, or -1.
int levelIndex(const QString& text, int count) {
    // Only the exact texts "1" to count match, so " 1" and "01" give -1. The result is zero-based:
    // "3" gives 2.
    for (int i = 1; i <= count; ++i)
        if (text == QString::number(i)) return i - 1;
    return -1;
}

// The fixed increment of one more step of a 公务员 级别 2 to 27 (级别 1 has none).
const int kCivilStepIncrement[28] = {0,  0,  145, 140, 136, 132, 126, 118, 109, 100, 92, 85, 79, 75,
                                     69, 65, 61,  57,  53,  49,  45,  41,  37,  33,  30, 28, 27, 26};

} // namespace

QString ManagementPostName(const QString& level) {
    const int i = levelIndex(level, 10);
    return i < 0 ? QString() : managementNames().at(i);
}

QString SkilledWorkerPostName(const QString& level) {
    const int i = levelIndex(level, 5);
    return i < 0 ? QString() : skilledNames().at(i);
}

QString ProfessionalPostLevel(const QString& name) {
    for (const auto& p : kProfessional)
        if (name == QStringView(p.name)) return QString::fromUtf16(p.level);
    return QString();
}

QString ProfessionalStartingGrade(const QString& level) {
    // Levels run "1" to "13". Example: "8" falls in the 8 to 10 band and gives "9".
    const int i = levelIndex(level, 13);
    if (i < 0) return QString();
    const int n = i + 1;
    if (n == 1) return u"39"_s;
    if (n <= 4) return u"25"_s;
    if (n <= 7) return u"16"_s;
    if (n <= 10) return u"9"_s;
    if (n <= 12) return u"5"_s;
    return u"1"_s;
}

QString GetPostWage(Standards& standards, const QString& category, QString& post, const QString& nonLeading,
                    const QString& education) {
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::CivilServant: {
        // A graduate of 专科 or 本科 in a 办事员 post is paid the 科员 post wage.
        QString priced = post;
        // Only the priced post changes. The caller's post is not rewritten in this branch.
        if (post == u"办事员"_s && (education == u"专科"_s || education == u"本科"_s)) priced = u"科员"_s;
        const RecordSet rs =
            standards.query(u"select 领导, 非领导 from gwyzwgz where 职务 = ? limit 1"_s, {priced});
        if (rs.isEmpty()) return QString();
        // The non-leader column is used only for "是" or "1"; any other text, including empty,
        // reads the leader column.
        const bool useNonLeading = nonLeading == u"是"_s || nonLeading == u"1"_s;
        const QString column = useNonLeading ? u"非领导"_s : u"领导"_s;
        QString wage = rs.first().text(column).trimmed();
        // The note names the priced post and the column, for example "职务=科员，领导".
        if (wage.isEmpty())
            standards.noteEmpty(u"gwyzwgz"_s, keyText({u"职务"_s, priced}) + u"，"_s + column);
        return wage;
    }
    case vocab::StaffCategory::OrganSkilledWorker:
        return wageOf(standards, u"select 等级工资 from jggrzw where 技术等级 = ? limit 1"_s, {post},
                      u"jggrzw", {u"技术等级"});
    case vocab::StaffCategory::OrganGeneralWorker:
        return QString(); // general organ workers have no post wage
    case vocab::StaffCategory::InstitutionManagement: {
        const QString name = ManagementPostName(post);
        // A level number such as "9" is turned into its post name before the query and written
        // back to the caller. A post already given by name is queried unchanged.
        if (!name.isEmpty()) post = name;
        return wageOf(standards, u"select 工资标准 from syglgw where 岗位 = ? limit 1"_s, {post}, u"syglgw",
                      {u"岗位"});
    }
    case vocab::StaffCategory::InstitutionSkilledWorker: {
        const QString name = SkilledWorkerPostName(post);
        if (!name.isEmpty()) post = name;
        return wageOf(standards, u"select 工资标准 from syjggw where 岗位 = ? limit 1"_s, {post}, u"syjggw",
                      {u"岗位"});
    }
    case vocab::StaffCategory::InstitutionGeneralWorker:
        // Every general worker is priced by the fixed post 普工, whatever post is passed.
        return wageOf(standards, u"select 工资标准 from syjggw where 岗位 = ? limit 1"_s, {u"普工"_s},
                      u"syjggw", {u"岗位"});
    case vocab::StaffCategory::InstitutionProfessional: {
        const QString level = ProfessionalPostLevel(post);
        // Here the translation runs the other way: a post name such as "副高级" becomes its level
        // "7", the key of this table.
        if (!level.isEmpty()) post = level;
        return wageOf(standards, u"select 工资 from syzjgw where 岗位 = ? limit 1"_s, {post}, u"syzjgw",
                      {u"岗位"});
    }
    case vocab::StaffCategory::Unknown:
        break;
    }
    return QString();
}

QString GetPostWage(Standards& standards, const QString& category, QString&& post, const QString& nonLeading,
                    const QString& education) {
    QString p = std::move(post);
    return GetPostWage(standards, category, p, nonLeading, education);
}

QString GetGradeWage(Standards& standards, const QString& category, const QString& post,
                     const QString& gradeKey) {
    const GradeKeyParts key = SplitGradeKey(gradeKey);
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::CivilServant:
        // A key without a dot, such as "12", prices nothing for a civil servant.
        if (!key.hasDot) return QString(); // a 公务员 grade always names its step
        return wageOf(standards, u"select 工资 from gwyjbgz where 级别 = ? and 档次 = ? limit 1"_s,
                      {key.level, key.step}, u"gwyjbgz", {u"级别", u"档次"});
    case vocab::StaffCategory::OrganSkilledWorker:
        // Skilled organ workers are keyed by their technical grade and the grade key together.
        // General organ workers use 普工 in place of the grade.
        return wageOf(standards, u"select 工资 from jggrgw where 技术等级 = ? and 标准 = ? limit 1"_s,
                      {post, gradeKey}, u"jggrgw", {u"技术等级", u"标准"});
    case vocab::StaffCategory::OrganGeneralWorker:
        return wageOf(standards, u"select 工资 from jggrgw where 技术等级 = ? and 标准 = ? limit 1"_s,
                      {u"普工"_s, gradeKey}, u"jggrgw", {u"技术等级", u"标准"});
    case vocab::StaffCategory::InstitutionManagement:
        return wageOf(standards, u"select 工资标准 from sygljb where 薪级 = ? limit 1"_s, {gradeKey},
                      u"sygljb", {u"薪级"});
    case vocab::StaffCategory::InstitutionProfessional:
        return wageOf(standards, u"select 工资标准 from syzjjb where 薪级 = ? limit 1"_s, {gradeKey},
                      u"syzjjb", {u"薪级"});
    case vocab::StaffCategory::InstitutionSkilledWorker:
    case vocab::StaffCategory::InstitutionGeneralWorker:
        return wageOf(standards, u"select 工资标准 from syjgjb where 薪级 = ? limit 1"_s, {gradeKey},
                      u"syjgjb", {u"薪级"});
    case vocab::StaffCategory::Unknown:
        break;
    }
    return QString();
}

QString GetPostStartingGrade(Standards& standards, const QString& category, QString& post) {
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::CivilServant:
        return trimmedOrEmpty(
            firstValue(standards, u"select 级别起 from gwyqd where 职务 = ? limit 1"_s, {post}));
    case vocab::StaffCategory::OrganSkilledWorker:
    case vocab::StaffCategory::OrganGeneralWorker:
        return QString();
    case vocab::StaffCategory::InstitutionManagement:
        return trimmedOrEmpty(
            firstValue(standards, u"select 级别起 from syglqd where 岗位 = ? limit 1"_s, {post}));
    case vocab::StaffCategory::InstitutionSkilledWorker:
        return trimmedOrEmpty(
            firstValue(standards, u"select 级别起 from syjgqd where 岗位 = ? limit 1"_s, {post}));
    case vocab::StaffCategory::InstitutionGeneralWorker:
        // General institution workers always start at grade "1" without a query.
        return u"1"_s;
    case vocab::StaffCategory::InstitutionProfessional: {
        const QString level = ProfessionalPostLevel(post);
        // Example: "中级" becomes "10", which ProfessionalStartingGrade turns into "9". An unknown
        // name stays as passed and gives an empty result.
        if (!level.isEmpty()) post = level;
        return ProfessionalStartingGrade(post);
    }
    case vocab::StaffCategory::Unknown:
        break;
    }
    return QString();
}

QString GetPostStartingGrade(Standards& standards, const QString& category, QString&& post) {
    QString p = std::move(post);
    return GetPostStartingGrade(standards, category, p);
}

QString GetPostGradeCeiling(Standards& standards, const QString& post) {
    const auto v = firstValue(standards, u"select 级别止 from gwyqd where 职务 = ? limit 1"_s, {post});
    // With no row the ceiling is "0". A row with a NULL ceiling gives an empty text.
    return v ? v->trimmed() : u"0"_s;
}

int CountCivilServantPostsBetween(Standards& standards, const Amount& low, const Amount& high) {
    const RecordSet rows = standards.query(u"select 职务, 领导 from gwyzwgz"_s, {});
    int count = 0;
    for (const Row& r : rows) {
        // Posts whose name contains 警 are skipped. The bounds are strict, so wages equal to low or
        // high are not counted.
        if (r.text(u"职务"_s).contains(u"警"_s)) continue;
        const Amount wage = Val(r.value(u"领导"_s));
        if (wage > low && wage < high) ++count;
    }
    return count;
}

QString GetPostLevel(const QString& category, const QString& post) {
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::InstitutionManagement: {
        // Both forms are accepted: "3" is returned as is, and the name 厅局级 gives its position plus
        // one, "3".
        if (levelIndex(post, 10) >= 0) return post;
        const qsizetype i = managementNames().indexOf(post);
        return i < 0 ? QString() : QString::number(i + 1);
    }
    case vocab::StaffCategory::InstitutionProfessional: {
        // A professional post matches either by name or by level text, and always returns the
        // level.
        for (const auto& p : kProfessional)
            if (post == QStringView(p.name) || post == QStringView(p.level))
                return QString::fromUtf16(p.level);
        return QString();
    }
    case vocab::StaffCategory::InstitutionSkilledWorker: {
        if (levelIndex(post, 5) >= 0) return post;
        const qsizetype i = skilledNames().indexOf(post);
        return i < 0 ? QString() : QString::number(i + 1);
    }
    case vocab::StaffCategory::OrganSkilledWorker:
        return isTechnicalGrade(post) ? post : QString();
    case vocab::StaffCategory::OrganGeneralWorker:
    case vocab::StaffCategory::InstitutionGeneralWorker:
        // General workers have a level only when the post is exactly 普工.
        return post == u"普工"_s ? post : QString();
    case vocab::StaffCategory::CivilServant:
    case vocab::StaffCategory::Unknown:
        break;
    }
    return QString();
}

QString GetStepIncrement(Standards& standards, const QString& category, const QString& levelOrGrade,
                         const QString& step) {
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::CivilServant: {
        // Chosen by the 级别 text alone: "2" to "27" exactly.
        const int i = levelIndex(levelOrGrade, 27);
        // Level "1" (index 0) and any text outside "1" to "27" give no increment. Example: level
        // "2" gives index 1 and reads entry 2, 145.
        if (i < 1) return QString();
        return QString::number(kCivilStepIncrement[i + 1]);
    }
    case vocab::StaffCategory::OrganSkilledWorker: {
        // Example: step "3" looks up step "4" of the same technical grade and returns the
        // difference between the two wages.
        const QString nextStep = (Val(step) + Amount::fromInt(1)).toPlain();
        const QString next = GetGradeWage(standards, category, levelOrGrade, nextStep);
        // Past the last step of a technical grade there is no next wage: no increment, rather
        // than minus the current wage.
        if (next.isEmpty()) return QString();
        const QString current = GetGradeWage(standards, category, levelOrGrade, step);
        return (Val(next) - Val(current)).toPlain();
    }
    default:
        break;
    }
    return QString();
}

QString GetProfessionalPostLevel(const PersonHistory& person) {
    const std::optional<records::CareerEventRow> newest = person.newestEvent();
    if (!newest) return QString();
    const QString professional = vocab::StaffCategoryText(vocab::StaffCategory::InstitutionProfessional);
    // A newest event of any other category, compared after trimming, has no professional level.
    if (vocab::ParseStaffCategoryTrimmed(newest->category.text()) !=
        vocab::StaffCategory::InstitutionProfessional)
        return QString();
    const QString level = newest->postGrade.text();
    // A non-blank post grade is returned as stored, untrimmed.
    if (!level.trimmed().isEmpty()) return level;
    QString post = newest->post.text();
    // A blank post falls back to the entry post for the person's latest education before it is
    // turned into a level.
    if (post.trimmed().isEmpty()) post = GetEntryPost(professional, GetLatestEducation(person));
    return GetPostLevel(professional, post);
}

} // namespace kav
