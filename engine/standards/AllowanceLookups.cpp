#include "AllowanceLookups.h"

#include "EntryPosts.h"
#include "GradeKey.h"
#include "PersonHistory.h"
#include "StandardLookups.h"
#include "Standards.h"
#include "records/CareerEvents.h"

namespace kav {

namespace {

// The amount of the newest standard on or before a month: "... where <match> and <date> <= ?
// order by <date> desc, rowid desc limit 1", asked with a month that moves with every row the
// engine writes. The standards of the match are kept (the statement lists them in that order,
// each row its date and amount) and the first whose date is a stored text not after the month
// is taken, as SQL compares a value with a text: NULL never qualifies, a number always does
// (numbers sort before texts), a text by its UTF-8 bytes. NULL as the amount reads as the empty
// text; no standard gives the empty text.
QString newestAmountOnOrBefore(Standards& standards, const QString& listSql, const QVariantList& match,
                               const QString& month) {
    for (const Row& r : standards.query(listSql, match)) {
        const QVariant& date = r.at(0);
        if (!date.isValid()) continue;
        if (date.typeId() == QMetaType::QString &&
            CompareStored(*static_cast<const QString*>(date.constData()), month) > 0)
            continue;
        const QVariant& amount = r.at(1);
        return amount.isValid() ? amount.toString() : QString();
    }
    return QString();
}

using namespace Qt::StringLiterals;

struct NewestCareer {
    bool found = false;
    QString category; // trimmed
    QString post;     // as stored, NULL read as empty
    QString specialPost;
};

// The person's newest career record (last by 变化年月, the later entered among equal months).
NewestCareer newestCareer(const PersonHistory& person) {
    const std::optional<records::CareerEventRow> newest = person.newestEvent();
    NewestCareer c;
    if (!newest) return c;
    c.found = true;
    c.category = newest->category.trimmed();
    c.post = newest->post.text();
    c.specialPost = newest->specialPost.text();
    return c;
}

} // namespace

QString MapPoliceRank(const QString& post) {
    static const QHash<QString, QString> map = {
        {u"一级警长"_s, u"县处级"_s},   {u"二级警长"_s, u"副县处级"_s}, {u"三级警长"_s, u"乡科级"_s},
        {u"四级警长"_s, u"副乡科级"_s}, {u"一级警员"_s, u"副乡科级"_s}, {u"二级警员"_s, u"科员"_s},
        {u"三级警员"_s, u"办事员"_s},
    };
    return map.value(post, post);
}

QString GetAllowanceAmount(Standards& standards, const QString& personKey, const QString& category,
                           const QString& post, QString& postLevel, const QString& month) {
    const QString mapped = MapPoliceRank(post);
    bool matchLevel = false;
    if (!postLevel.trimmed().isEmpty()) {
        matchLevel = true;
    } else if (category == vocab::StaffCategoryText(vocab::StaffCategory::InstitutionProfessional)) {
        // The level of the post as entered, before any police-rank mapping.
        postLevel = GetPostLevel(category, post);
        matchLevel = true;
    }
    if (matchLevel)
        return newestAmountOnOrBefore(
            standards,
            u"select 执行年月, 津贴金额 from jtbt where 职务类别 = ? and 职务 = ? and "
            u"岗位 = ? order by 执行年月 desc, rowid desc"_s,
            {category, mapped, postLevel}, month);
    return newestAmountOnOrBefore(standards,
                                  u"select 执行年月, 津贴金额 from jtbt where 职务类别 = ? and 职务 = ? "
                                  u"order by 执行年月 desc, rowid desc"_s,
                                  {category, mapped}, month);
}

QString GetAllowanceAmount(Standards& standards, const QString& personKey, const QString& category,
                           const QString& post, QString&& postLevel, const QString& month) {
    QString level = std::move(postLevel);
    return GetAllowanceAmount(standards, personKey, category, post, level, month);
}

QString GetLastAllowanceStandardMonth(Standards& standards) {
    const RecordSet rs =
        standards.query(u"select 执行年月 from jtbt order by 执行年月 desc, rowid desc limit 1"_s);
    return rs.isEmpty() ? u"2050.01"_s : rs.first().text(u"执行年月"_s);
}

QString GetRemoteAreaAllowance(Standards& standards, const QString& category, QString& post,
                               const QString& month) {
    if (post.trimmed().isEmpty()) post = GetEntryPost(category, u"初中"_s);
    return newestAmountOnOrBefore(standards,
                                  u"select 执行日期, 金额 from byjt where 职务类别 = ? and 职务 = ? "
                                  u"order by 执行日期 desc, rowid desc"_s,
                                  {category, MapPoliceRank(post)}, month);
}

QString GetRemoteAreaAllowance(Standards& standards, const QString& category, QString&& post,
                               const QString& month) {
    QString p = std::move(post);
    return GetRemoteAreaAllowance(standards, category, p, month);
}

SpecialPostKind ReadSpecialPostKind(const QString& stored) {
    const QString s = stored.trimmed();
    if (s == u"是"_s || s == u"教护"_s) return SpecialPostKind::TeacherNurse;
    if (s == u"特教"_s) return SpecialPostKind::SpecialEducation;
    if (s == u"农林水"_s) return SpecialPostKind::AgricultureForestryWater;
    return SpecialPostKind::None;
}

QString SpecialPostKindText(SpecialPostKind kind) {
    switch (kind) {
    case SpecialPostKind::TeacherNurse:
        return u"教护"_s;
    case SpecialPostKind::SpecialEducation:
        return u"特教"_s;
    case SpecialPostKind::AgricultureForestryWater:
        return u"农林水"_s;
    case SpecialPostKind::None:
        break;
    }
    return QString();
}

Amount GetSpecialPostRate(const PersonHistory& person) {
    const NewestCareer c = newestCareer(person);
    switch (ReadSpecialPostKind(c.specialPost)) {
    case SpecialPostKind::SpecialEducation:
        return Amount::fromCents(15); // 0.15
    case SpecialPostKind::AgricultureForestryWater:
        return Amount::fromInt(1);
    default:
        break;
    }
    return Amount();
}

QString GetSpecialPostAllowance(Standards& standards, const PersonHistory& person, const QString& postWage,
                                const QString& gradeWage, const QString& gradeKey, const QString& month) {
    const NewestCareer c = newestCareer(person);
    if (!c.found) return QString();
    const Amount rate = GetSpecialPostRate(person);
    if (rate == Amount::fromCents(15)) {
        // 15% of post wage + grade wage, rounded up to a whole yuan: 2235 -> 335.25 -> 336.
        const Amount base = Val(postWage) + Val(gradeWage);
        return base.mulDiv(15, 100, Rounding::Ceiling).rounded(0, Rounding::Ceiling).toPlain();
    }
    if (rate == Amount::fromInt(1)) {
        const QString next = GetGradeWage(standards, c.category, c.post, RaiseGradeStep(gradeKey, 1));
        // At the last step of a grade there is no higher wage to reach: nothing is earned,
        // rather than an allowance of minus the grade wage.
        if (next.isEmpty()) return QString();
        return (Val(next) - Val(gradeWage)).toPlain();
    }
    return QString();
}

bool EarnsTeacherNurseAllowance(const PersonHistory& person) {
    const NewestCareer c = newestCareer(person);
    if (!c.found) return false;
    switch (ReadSpecialPostKind(c.specialPost)) {
    case SpecialPostKind::TeacherNurse:
        return true;
    case SpecialPostKind::SpecialEducation:
        return c.category != vocab::StaffCategoryText(vocab::StaffCategory::InstitutionSkilledWorker) &&
               c.category != vocab::StaffCategoryText(vocab::StaffCategory::InstitutionGeneralWorker);
    default:
        break;
    }
    return false;
}

QString GetSpecialPostKind(const PersonHistory& person) {
    return SpecialPostKindText(ReadSpecialPostKind(newestCareer(person).specialPost));
}

} // namespace kav
