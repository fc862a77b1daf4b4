#include "GradeScale.h"

#include "GradeKey.h"
#include "StandardQuery.h"

namespace kav {

namespace {

using namespace Qt::StringLiterals;

// The table, its key condition and the bound values of one scale; table and columns come from
// the fixed texts here only.
struct ScaleQuery {
    QString table, stepColumn, scaleCondition;
    QVariantList values;
};

std::optional<ScaleQuery> scaleQueryOf(const QString& category, const QString& post,
                                       const QString& gradeKey) {
    const vocab::StaffCategory kind = vocab::ParseStaffCategory(category.trimmed());
    // Only a 公务员 key has a 级别 before a dot; any other dotted key names no step of a table.
    if (kind != vocab::StaffCategory::CivilServant && SplitGradeKey(gradeKey).hasDot) return std::nullopt;
    // Stored keys are whole-number texts; they are compared as numbers so that "07" or " 7"
    // still find step 7.
    switch (kind) {
    case vocab::StaffCategory::CivilServant: {
        const GradeKeyParts parts = SplitGradeKey(gradeKey);
        if (!parts.hasDot) return std::nullopt;
        return ScaleQuery{
            u"gwyjbgz"_s, u"档次"_s, u"cast(val(级别) as integer) = ?"_s, {GradeWholeNumber(parts.level)}};
    }
    case vocab::StaffCategory::OrganSkilledWorker:
        return ScaleQuery{u"jggrgw"_s, u"标准"_s, u"trim(技术等级) = ?"_s, {post.trimmed()}};
    case vocab::StaffCategory::OrganGeneralWorker:
        return ScaleQuery{u"jggrgw"_s, u"标准"_s, u"trim(技术等级) = ?"_s, {u"普工"_s}};
    case vocab::StaffCategory::InstitutionManagement:
        return ScaleQuery{u"sygljb"_s, u"薪级"_s, u"1"_s, {}};
    case vocab::StaffCategory::InstitutionProfessional:
        return ScaleQuery{u"syzjjb"_s, u"薪级"_s, u"1"_s, {}};
    case vocab::StaffCategory::InstitutionSkilledWorker:
    case vocab::StaffCategory::InstitutionGeneralWorker:
        return ScaleQuery{u"syjgjb"_s, u"薪级"_s, u"1"_s, {}};
    case vocab::StaffCategory::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<ScaleSteps> GradeScaleOf(Db& db, const QString& category, const QString& post,
                                       const QString& gradeKey) {
    const std::optional<ScaleQuery> q = scaleQueryOf(category, post, gradeKey);
    if (!q) return std::nullopt;
    const QString step = u"cast(val(%1) as integer)"_s.arg(q->stepColumn);
    const RecordSet rs =
        StandardQuery(db,
                      u"select count(*) as n, min(%1) as lo, max(%1) as hi from %2 where %3"_s.arg(
                          step, q->table, q->scaleCondition),
                      q->values);
    if (rs.isEmpty() || rs.first().value(u"n"_s).toLongLong() == 0) return std::nullopt;
    return ScaleSteps{rs.first().value(u"lo"_s).toInt(), rs.first().value(u"hi"_s).toInt()};
}

bool IsGradeInTable(Db& db, const QString& category, const QString& post, const QString& gradeKey) {
    if (gradeKey.trimmed().isEmpty()) return true;
    const std::optional<ScaleQuery> q = scaleQueryOf(category, post, gradeKey);
    if (!q) return false;
    QVariantList values = q->values;
    values << GradeStepOf(gradeKey);
    return StandardScalar(db,
                          u"select count(*) from %1 where %2 and cast(val(%3) as integer) = ?"_s.arg(
                              q->table, q->scaleCondition, q->stepColumn),
                          values)
               .toLongLong() > 0;
}

QString KeepGradeInTable(Db& db, const QString& category, const QString& post, const QString& wanted,
                         const QString& current) {
    if (wanted.trimmed().isEmpty()) return wanted;
    const std::optional<ScaleSteps> scale = GradeScaleOf(db, category, post, wanted);
    if (!scale) {
        if (!current.trimmed().isEmpty() && IsGradeInTable(db, category, post, current)) return current;
        return wanted;
    }
    if (IsGradeInTable(db, category, post, wanted)) return wanted;
    const int step = GradeStepOf(wanted);
    if (step >= scale->first && step <= scale->last) {
        // A step missing inside the scale: nothing to move to in its direction.
        if (!current.trimmed().isEmpty() && IsGradeInTable(db, category, post, current)) return current;
        return wanted;
    }
    const int kept = step > scale->last ? scale->last : scale->first;
    if (vocab::ParseStaffCategory(category.trimmed()) == vocab::StaffCategory::CivilServant)
        return ComposeGradeKey(GradeLevelOf(wanted), kept);
    return QString::number(kept);
}

} // namespace kav
