#include "YearlySteps.h"

#include "PersonHistory.h"
#include "RecordQueries.h"
#include "SalaryRowWriter.h"
#include "SalaryRows.h"
#include "Vocabulary.h"

#include <stdexcept>

namespace kav {

namespace prog {

bool HasPostRecord(const PersonHistory& person) {
    return person.hasAnySalaryOfReasons(vocab::PostRecordReasonTexts());
}

QString FirstPostRecordMonth(const PersonHistory& person) {
    const std::optional<records::SalaryRow> first =
        person.firstSalaryOfReasons(vocab::PostRecordReasonTexts());
    return first ? first->month.text() : QString();
}

QString ShiftYear(const QString& year, int delta) {
    return QString::number(WholeOf(year) + delta);
}

QString JanuaryOf(const QString& year) {
    return year.trimmed() + QStringLiteral(".01");
}

int WholeOf(const QString& text) {
    // Years, levels and steps are mostly a few plain digits, asked for every year of every
    // person: read at once; anything else as val() reads it.
    if (!text.isEmpty() && text.size() <= 9) {
        int n = 0;
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return int(Val(text).wholePart());
            n = n * 10 + (c.unicode() - u'0');
        }
        return n;
    }
    return int(Val(text).wholePart());
}

WrittenRow WriteProgressionRow(EngineContext& ctx, PersonHistory& person, const ProgressionRow& wanted) {
    // The yearly rows are priced and written by the one row writer of the engine; only the
    // values in which they differ from a handler's row are stated here.
    SalaryRowParams p;
    p.key = wanted.key;
    p.reason = wanted.reason;
    p.newLevel = wanted.level;
    p.newStep = wanted.step;
    p.category = wanted.category;
    p.unitName = wanted.unitName;
    p.rowMonth = wanted.month;
    p.allowanceMonth = wanted.allowanceMonth;
    p.post = wanted.post;
    p.wagePost = wanted.wagePost;
    p.nonLeader = wanted.nonLeader;
    p.specialPost = wanted.specialPost;
    p.levelWritten = wanted.level;
    p.gradeKey = wanted.gradeKey;
    p.wageEducation = wanted.wageEducation;
    p.teacherNurseMode =
        wanted.recomputeTeacherNurse ? TeacherNurseMode::RecomputeElseCarry : TeacherNurseMode::Carry;
    p.allowanceSource = wanted.lookUpAllowance ? AllowanceSource::LookedUp : AllowanceSource::Carried;
    if (wanted.lookUpAllowance) p.allowanceCategory = wanted.allowanceCategory;
    p.totalForm = AmountForm::Fixed2;
    p.sumForm = AmountForm::Fixed2;
    // As looked up, like the handlers: a person without a special post keeps the empty text.
    p.special3Form = AmountForm::AsGiven;
    p.increaseBase = wanted.increaseBase;
    p.writeWithoutPreviousRow = wanted.writeWithoutPreviousRow;
    p.summaryPost = wanted.post;
    p.summaryWageForm = AmountForm::Plain;
    p.summaryAllowanceForm = AmountForm::Fixed2;
    p.summarySumForm = AmountForm::Fixed2;
    const SalaryRowResult r = WriteSalaryChangeRow(ctx, person, p);
    return {r.written, r.row.gradeWage.text()};
}

} // namespace prog
} // namespace kav
