/*
 * Reads the six-digit placement-reason code from a person's staff record and turns it into a
 * raise, a cut or a 级别 shift. PlacementCodeDigit reads each digit on its own. The raise sums
 * digits 1 to 5, and the cut maps digit 6 through a table chosen by category; both come back as
 * PlacementTenths. The person-level forms take the code from the staff row and the category from
 * the newest career record. They return zero when the staff record is missing or the code is
 * blank.
 */
#include "PlacementCodes.h"

#include "GradeKey.h"
#include "PersonHistory.h"
#include "records/CareerEvents.h"
#include "records/StaffRecords.h"

namespace kav {

namespace {

using namespace Qt::StringLiterals;

// The trimmed 职务类别 of the person's newest career record; empty without one.
QString newestCategory(const PersonHistory& person) {
    const std::optional<records::CareerEventRow>& newest = person.newestEvent();
    return newest ? newest->category.trimmed() : QString();
}

// Keeps a person without a staff row apart from one whose code is blank; every caller below reads
// both as having no placement.
struct StaffCode {
    bool hasStaffRecord = false;
    QString code; // trimmed, NULL read as empty
};

StaffCode staffCode(const PersonHistory& person) {
    const std::optional<records::StaffRow>& staff = person.staff();
    StaffCode s;
    if (!staff) return s;
    s.hasStaffRecord = true;
    s.code = staff->placement.trimmed();
    return s;
}

} // namespace

// Truncating division gives both parts the sign of the count: -15 gives whole -1, rest -5 and the
// text "-1.5", while 20 gives "2".
QString PlacementTenths::toText() const {
    const int whole = tenths / 10;
    const int rest = tenths % 10;
    if (rest == 0) return QString::number(whole);
    // For -5 the whole part is 0, which prints no sign, so the minus is added here to give "-0.5";
    // the rest is always printed without its sign.
    return (tenths < 0 && whole == 0 ? u"-"_s : QString()) + QString::number(whole) + QLatin1Char('.') +
           QString::number(rest < 0 ? -rest : rest);
}

int PlacementCodeDigit(const QString& code, int position) {
    // Positions count from 1; 0, negatives and positions past the end read 0.
    if (position < 1 || position > code.size()) return 0;
    const QChar c = code.at(position - 1);
    // Only ASCII 0 to 9 count as digits; any other character reads 0.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}

PlacementTenths HighPlacementRaiseOf(const QString& code, const QString& category) {
    int t = 0;
    // 1: former floating-to-fixed steps, one or two.
    const int d1 = PlacementCodeDigit(code, 1);
    // Digit 1 gives one tenth when it is 1 and two tenths for any of 2 to 9.
    t += d1 == 1 ? 1 : (d1 >= 2 ? 2 : 0);
    // 2: honours kept since 1993: provincial one step, national two.
    const int d2 = PlacementCodeDigit(code, 2);
    t += (d2 == 1 || d2 == 2) ? 1 : (d2 >= 3 ? 2 : 0);
    // 3: selected experts, one or two steps.
    const int d3 = PlacementCodeDigit(code, 3);
    // Digit 3 adds its own value only when it is 1 or 2; from 3 to 9 it adds nothing.
    t += (d3 == 1 || d3 == 2) ? d3 : 0;
    // 4: sports results, one to three steps.
    const int d4 = PlacementCodeDigit(code, 4);
    // Code "2103" adds 2 + 1 + 0 + 3 = 6 tenths, that is 0.6.
    t += (d4 >= 1 && d4 <= 3) ? d4 : 0;
    // 5: bureau heads one 级别 higher; in institution management one 薪级.
    if (PlacementCodeDigit(code, 5) != 0)
        t += category == vocab::StaffCategoryText(vocab::StaffCategory::InstitutionManagement) ? 1 : 10;
    // Any non-zero digit 5 adds one tenth when the category equals the institution-management text
    // exactly, and otherwise ten tenths, a whole 级别; a blank category therefore takes the 级别.
    return PlacementTenths{t};
}

PlacementTenths LowPlacementCutOf(const QString& code, const QString& category) {
    // PlacementCodeDigit returns 0 to 9, so d6 always indexes inside the ten-entry tables below.
    const int d6 = PlacementCodeDigit(code, 6);
    // Tenths by digit 6 (index 0 to 9) for each column of categories.
    static const int civil[10] = {0, 10, 0, 10, 10, 0, 11, 11, 11, 0};
    static const int organSkilled[10] = {0, 0, 0, 0, 2, 3, 4, 4, 4, 0};
    static const int organGeneral[10] = {0, 0, 0, 0, 2, 3, 0, 0, 0, 0};
    static const int institution[10] = {0, 0, 1, 2, 2, 3, 4, 4, 4, 0};
    // Digit 6 of 7 reads 11 tenths (1.1) for a civil servant but 4 tenths for any institution
    // category; an Unknown category gives no cut.
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::CivilServant:
        return PlacementTenths{civil[d6]};
    case vocab::StaffCategory::OrganSkilledWorker:
        return PlacementTenths{organSkilled[d6]};
    case vocab::StaffCategory::OrganGeneralWorker:
        return PlacementTenths{organGeneral[d6]};
    case vocab::StaffCategory::InstitutionManagement:
    case vocab::StaffCategory::InstitutionProfessional:
    case vocab::StaffCategory::InstitutionSkilledWorker:
    case vocab::StaffCategory::InstitutionGeneralWorker:
        return PlacementTenths{institution[d6]};
    case vocab::StaffCategory::Unknown:
        break;
    }
    return PlacementTenths{};
}

PlacementTenths GetHighPlacementRaise(const PersonHistory& person) {
    const QString category = newestCategory(person);
    const StaffCode s = staffCode(person);
    // A missing staff record and a blank code both give zero, whatever the category is.
    if (!s.hasStaffRecord || s.code.isEmpty()) return PlacementTenths{};
    return HighPlacementRaiseOf(s.code, category);
}

PlacementTenths GetLowPlacementCut(const PersonHistory& person) {
    const QString category = newestCategory(person);
    const StaffCode s = staffCode(person);
    // Same guard as the raise above.
    if (!s.hasStaffRecord || s.code.isEmpty()) return PlacementTenths{};
    return LowPlacementCutOf(s.code, category);
}

int GetLowPlacementGradeShift(const PersonHistory& person) {
    int demotions = 0;
    // Every career row is scanned, not only the newest, so a single demotion row anywhere in the
    // career is enough.
    for (const records::CareerEventRow& r : person.careerRows()) {
        const vocab::ChangeReason reason = vocab::ParseChangeReason(r.reason.text());
        if (reason == vocab::ChangeReason::RemovalFromPost || reason == vocab::ChangeReason::Demotion ||
            reason == vocab::ChangeReason::LabourReeducation)
            ++demotions;
    }
    const StaffCode s = staffCode(person);
    // Without a code, a demotion in the career alone still shifts by one 级别.
    if (!s.hasStaffRecord || s.code.isEmpty()) return demotions > 0 ? 1 : 0;
    // A lower placement alone (开除留用 000005 excepted) shifts by one 级别, and by one more
    // when the career shows a demotion.
    static const QStringList lowerAlone = {u"000001"_s, u"000002"_s, u"000003"_s, u"000004"_s,
                                           u"000006"_s, u"000007"_s, u"000008"_s};
    // Only an exact match of the whole trimmed code counts: "000003" with one demotion row gives
    // 2, while 000005, any other code, or a short form such as "3" gives 0 even with demotions.
    if (lowerAlone.contains(s.code)) return demotions > 0 ? 2 : 1;
    return 0;
}

} // namespace kav
