/*
 * Answers, for a staff category and a grade key, which range of steps a grade-wage table holds and
 * whether the key's step is one of them, and picks the grade a writer keeps when the wanted one is
 * not held. scaleQueryOf turns category, post and key into a pair of statements with their bound
 * values. gradeScaleOf runs the range statement, isGradeInTable the membership one, and
 * keepGradeInTable combines both through the public, kept versions. Each public function wraps its
 * private twin in Standards::kept, so an answer already kept for the same arguments is given back
 * instead of being asked again.
 */
#include "GradeScale.h"

#include "GradeKey.h"
#include "Standards.h"

namespace kav {

namespace {

using namespace Qt::StringLiterals;

// The two questions of one scale and their bound values: whether a step is in it (the step's
// number bound last) and the range of its steps. The statements are fixed texts, one pair a
// table; stored keys are whole-number texts compared as numbers, so that "07" or " 7" still find
// step 7.
struct ScaleQuery {
    // inTableSql counts the rows matching the bound values plus the step; rangeSql gives the row
    // count n with the smallest and largest step, so a scale that does not exist shows as n = 0.
    QString inTableSql, rangeSql;
    // The values bound before the step: the 级别 for 公务员, the technical grade for organ workers,
    // none for institution categories, whose table is a single scale.
    QVariantList values;
};

// Nothing comes back for an unknown category or a key unfit for its category, and callers read
// that as no scale at all.
std::optional<ScaleQuery> scaleQueryOf(const QString& category, const QString& post,
                                       const QString& gradeKey) {
    const vocab::StaffCategory kind = vocab::ParseStaffCategory(category.trimmed());
    // Only a 公务员 key has a 级别 before a dot; any other dotted key names no step of a table.
    if (kind != vocab::StaffCategory::CivilServant && SplitGradeKey(gradeKey).hasDot) return std::nullopt;
    // Both organ worker categories share jggrgw and differ only in the technical grade bound,
    // matched against the trimmed 技术等级.
    const auto skilled = [](const QString& grade) {
        return ScaleQuery{u"select count(*) from jggrgw where trim(技术等级) = ? and "
                          u"cast(val(标准) as integer) = ?"_s,
                          u"select count(*) as n, min(cast(val(标准) as integer)) as lo, "
                          u"max(cast(val(标准) as integer)) as hi from jggrgw where trim(技术等级) = ?"_s,
                          {grade}};
    };
    switch (kind) {
    case vocab::StaffCategory::CivilServant: {
        const GradeKeyParts parts = SplitGradeKey(gradeKey);
        // A 公务员 key without a dot has no 级别 to bind, so it names no scale.
        if (!parts.hasDot) return std::nullopt;
        // For a key such as "5.3" only the 级别 5 is bound here; isGradeInTable appends the 档次 3 as
        // the last value.
        return ScaleQuery{u"select count(*) from gwyjbgz where cast(val(级别) as integer) = ? and "
                          u"cast(val(档次) as integer) = ?"_s,
                          u"select count(*) as n, min(cast(val(档次) as integer)) as lo, "
                          u"max(cast(val(档次) as integer)) as hi from gwyjbgz where "
                          u"cast(val(级别) as integer) = ?"_s,
                          {GradeWholeNumber(parts.level)}};
    }
    case vocab::StaffCategory::OrganSkilledWorker:
        return skilled(post.trimmed());
    case vocab::StaffCategory::OrganGeneralWorker:
        // 机关普工 always binds 普工, so `post` plays no part for this category.
        return skilled(u"普工"_s);
    case vocab::StaffCategory::InstitutionManagement:
        // No value is bound before the step: the range spans the whole table.
        return ScaleQuery{u"select count(*) from sygljb where 1 and cast(val(薪级) as integer) = ?"_s,
                          u"select count(*) as n, min(cast(val(薪级) as integer)) as lo, "
                          u"max(cast(val(薪级) as integer)) as hi from sygljb where 1"_s,
                          {}};
    case vocab::StaffCategory::InstitutionProfessional:
        return ScaleQuery{u"select count(*) from syzjjb where 1 and cast(val(薪级) as integer) = ?"_s,
                          u"select count(*) as n, min(cast(val(薪级) as integer)) as lo, "
                          u"max(cast(val(薪级) as integer)) as hi from syzjjb where 1"_s,
                          {}};
    case vocab::StaffCategory::InstitutionSkilledWorker:
    case vocab::StaffCategory::InstitutionGeneralWorker:
        return ScaleQuery{u"select count(*) from syjgjb where 1 and cast(val(薪级) as integer) = ?"_s,
                          u"select count(*) as n, min(cast(val(薪级) as integer)) as lo, "
                          u"max(cast(val(薪级) as integer)) as hi from syjgjb where 1"_s,
                          {}};
    case vocab::StaffCategory::Unknown:
        break;
    }
    return std::nullopt;
}

std::optional<ScaleSteps> gradeScaleOf(Standards& standards, const QString& category, const QString& post,
                                       const QString& gradeKey) {
    const std::optional<ScaleQuery> q = scaleQueryOf(category, post, gradeKey);
    if (!q) return std::nullopt;
    const RecordSet rs = standards.query(q->rangeSql, q->values);
    // No rows or n = 0 means no such scale; min and max would be null then, so the count is
    // checked before they are read.
    if (rs.isEmpty() || rs.first().at(0).toLongLong() == 0) return std::nullopt;
    return ScaleSteps{rs.first().at(1).toInt(), rs.first().at(2).toInt()};
}

bool isGradeInTable(Standards& standards, const QString& category, const QString& post,
                    const QString& gradeKey) {
    // An empty key prices nothing, so it is never reported as missing.
    if (gradeKey.trimmed().isEmpty()) return true;
    const std::optional<ScaleQuery> q = scaleQueryOf(category, post, gradeKey);
    if (!q) return false;
    QVariantList values = q->values;
    // The step goes after the scale's own values, matching the order of the placeholders in
    // inTableSql.
    values << GradeStepOf(gradeKey);
    return standards.scalar(q->inTableSql, values).toLongLong() > 0;
}

QString keepGradeInTable(Standards& standards, const QString& category, const QString& post,
                         const QString& wanted, const QString& current) {
    // An empty wanted key is given back as it is, since it names no grade to check.
    if (wanted.trimmed().isEmpty()) return wanted;
    const std::optional<ScaleSteps> scale = GradeScaleOf(standards, category, post, wanted);
    if (!scale) {
        // With no scale at all, the current grade is kept only when the table holds it; otherwise
        // wanted comes back unchanged.
        if (!current.trimmed().isEmpty() && IsGradeInTable(standards, category, post, current))
            return current;
        return wanted;
    }
    if (IsGradeInTable(standards, category, post, wanted)) return wanted;
    const int step = GradeStepOf(wanted);
    // A step inside first..last that the table lacks is a gap, not a step past an end, so no end
    // is nearer than another.
    if (step >= scale->first && step <= scale->last) {
        // A step missing inside the scale: nothing to move to in its direction.
        if (!current.trimmed().isEmpty() && IsGradeInTable(standards, category, post, current))
            return current;
        return wanted;
    }
    // Example: with steps 1 to 14, a wanted step of 16 keeps 14 and a step of 0 keeps 1; for 公务员
    // the wanted 级别 stays, so "5.16" becomes "5.14".
    const int kept = step > scale->last ? scale->last : scale->first;
    if (vocab::ParseStaffCategory(category.trimmed()) == vocab::StaffCategory::CivilServant)
        return ComposeGradeKey(GradeLevelOf(wanted), kept);
    return QString::number(kept);
}

} // namespace

// The three questions depend on the scale tables alone: each answer is kept for the run.
std::optional<ScaleSteps> GradeScaleOf(Standards& standards, const QString& category, const QString& post,
                                       const QString& gradeKey) {
    // The address of this static is the question's identity in kept(), so the three functions'
    // answers for the same arguments never mix.
    static const char question = 0;
    const QVariant v = standards.kept(&question, {category, post, gradeKey}, [&]() -> QVariant {
        const std::optional<ScaleSteps> steps = gradeScaleOf(standards, category, post, gradeKey);
        // No scale is kept as an invalid QVariant and a scale as the list [first, last], which the
        // lines below unpack.
        return steps ? QVariant(QVariantList{steps->first, steps->last}) : QVariant();
    });
    if (!v.isValid()) return std::nullopt;
    const QVariantList steps = v.toList();
    return ScaleSteps{steps.at(0).toInt(), steps.at(1).toInt()};
}

bool IsGradeInTable(Standards& standards, const QString& category, const QString& post,
                    const QString& gradeKey) {
    static const char question = 0;
    return standards
        .kept(&question, {category, post, gradeKey},
              [&] { return QVariant(isGradeInTable(standards, category, post, gradeKey)); })
        .toBool();
}

QString KeepGradeInTable(Standards& standards, const QString& category, const QString& post,
                         const QString& wanted, const QString& current) {
    static const char question = 0;
    return standards
        .kept(&question, {category, post, wanted, current},
              [&] { return QVariant(keepGradeInTable(standards, category, post, wanted, current)); })
        .toString();
}

} // namespace kav
