#include "GradeScale.h"

#include "GradeKey.h"

namespace kav {

namespace {

using namespace Qt::StringLiterals;

std::optional<ScaleSteps> stepsOf(Db& db, const QString& sql, const QVariantList& values) {
    const RecordSet rs = db.query(sql, values);
    if (rs.isEmpty()) return std::nullopt;
    const Row& r = rs.first();
    if (r.value(u"n"_s).toLongLong() == 0) return std::nullopt;
    return ScaleSteps{r.value(u"lo"_s).toInt(), r.value(u"hi"_s).toInt()};
}

} // namespace

std::optional<ScaleSteps> GradeScaleOf(Db& db, const QString& category, const QString& post,
                                       const QString& gradeKey) {
    // Stored keys are whole-number texts; they are compared as numbers so that "07" or " 7"
    // still find step 7.
    const StaffCategory kind = ParseStaffCategory(category.trimmed());
    // Only a 公务员 key has a 级别 before a dot; any other dotted key names no step of a table.
    if (kind != StaffCategory::CivilServant && SplitGradeKey(gradeKey).hasDot) return std::nullopt;
    switch (kind) {
    case StaffCategory::CivilServant: {
        const GradeKeyParts parts = SplitGradeKey(gradeKey);
        if (!parts.hasDot) return std::nullopt;
        return stepsOf(db,
                       u"select count(*) as n, min(cast(val(档次) as integer)) as lo, max(cast(val(档次) as "
                       u"integer)) as hi "
                       u"from gwyjbgz where cast(val(级别) as integer) = ?"_s,
                       {GradeWholeNumber(parts.level)});
    }
    case StaffCategory::OrganSkilledWorker:
    case StaffCategory::OrganGeneralWorker: {
        const QString grade = kind == StaffCategory::OrganGeneralWorker ? u"普工"_s : post.trimmed();
        return stepsOf(db,
                       u"select count(*) as n, min(cast(val(标准) as integer)) as lo, max(cast(val(标准) as "
                       u"integer)) as hi "
                       u"from jggrgw where trim(技术等级) = ?"_s,
                       {grade});
    }
    case StaffCategory::InstitutionManagement:
        return stepsOf(db,
                       u"select count(*) as n, min(cast(val(薪级) as integer)) as lo, "
                       u"max(cast(val(薪级) as integer)) as hi from sygljb"_s,
                       {});
    case StaffCategory::InstitutionProfessional:
        return stepsOf(db,
                       u"select count(*) as n, min(cast(val(薪级) as integer)) as lo, "
                       u"max(cast(val(薪级) as integer)) as hi from syzjjb"_s,
                       {});
    case StaffCategory::InstitutionSkilledWorker:
    case StaffCategory::InstitutionGeneralWorker:
        return stepsOf(db,
                       u"select count(*) as n, min(cast(val(薪级) as integer)) as lo, "
                       u"max(cast(val(薪级) as integer)) as hi from syjgjb"_s,
                       {});
    case StaffCategory::Unknown:
        break;
    }
    return std::nullopt;
}

bool IsGradeInTable(Db& db, const QString& category, const QString& post, const QString& gradeKey) {
    if (gradeKey.trimmed().isEmpty()) return true;
    const std::optional<ScaleSteps> scale = GradeScaleOf(db, category, post, gradeKey);
    if (!scale) return false;
    // The scales have no gaps: a step between the first and the last is a key.
    const int step = GradeStepOf(gradeKey);
    return step >= scale->first && step <= scale->last;
}

QString KeepGradeInTable(Db& db, const QString& category, const QString& post, const QString& wanted,
                         const QString& current) {
    if (wanted.trimmed().isEmpty()) return wanted;
    const std::optional<ScaleSteps> scale = GradeScaleOf(db, category, post, wanted);
    if (!scale) {
        if (!current.trimmed().isEmpty() && IsGradeInTable(db, category, post, current)) return current;
        return wanted;
    }
    const int step = GradeStepOf(wanted);
    if (step >= scale->first && step <= scale->last) return wanted;
    const int kept = step > scale->last ? scale->last : scale->first;
    if (ParseStaffCategory(category.trimmed()) == StaffCategory::CivilServant)
        return ComposeGradeKey(GradeLevelOf(wanted), kept);
    return QString::number(kept);
}

} // namespace kav
