/*
 * Imports staff from an .xls sheet into one unit in two passes. RowReader turns each data row into
 * a Person, with every month in 'YYYY.MM' form, and refuses the first bad row; run gathers all
 * persons and the formula cells without a stored result before it writes anything. Writer then
 * writes each person the unit does not hold yet, in one transaction: the staff row, the education
 * row, the career rows, the reform salary row and the weak appraisals. Writer hands out five-digit
 * person keys itself and keeps one remote-area standard for each category and post. Every message
 * is shown only after the transaction block has ended.
 */
#include "StaffSheetImport.h"

#include "AllowanceLookups.h"
#include "BackgroundWork.h"
#include "ImportEnd.h"
#include "SheetCells.h"
#include "SheetReader.h"
#include "Values.h"
#include "records/AppraisalRecords.h"
#include "records/CareerEvents.h"
#include "records/EducationRecords.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"
#include "records/UnitRecords.h"

#include <QFileInfo>
#include <QHash>

#include <optional>
#include <vector>

namespace kav::exchange {

using namespace records;

namespace {

const QString kTitleNotice = QStringLiteral("提示信息");
const QString kTitleSystem = QStringLiteral("系统提示");
const QString kReformReason = QStringLiteral("2006套改");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
// Rows are counted from 0 here, so index 2 is the third sheet row, just below the two header rows.
constexpr int kFirstDataRow = 2; // sheet row 3

// Where each layout keeps what it holds; -1 for what it lacks.
struct Layout {
    // Column indexes from 0 for each field the reader takes; the three texts are the row refusals
    // and the post reason of the layout.
    int name, sex, born, start, specialMark, category, post, postMonth, nonLeader, lowerPost, lowerMonth,
        eduLevel, eduYears, weakYears, placement, formerPay, level, step, gradeWage, postWage, teacherNurse,
        total, increase;
    const char16_t* startText;
    const char16_t* postMonthText;
    const char16_t* postReason;
};

// The organ layout has no special-post mark and no teacher/nurse wage; its non-leader mark stands
// in column 7, right after the post month.
constexpr Layout kOrgan{0,
                        1,
                        2,
                        3,
                        -1,
                        4,
                        5,
                        6,
                        7,
                        8,
                        9,
                        10,
                        11,
                        12,
                        13,
                        21,
                        31,
                        32,
                        33,
                        34,
                        -1,
                        35,
                        36,
                        u"参加工作时间！",
                        u"任职时间填写有误！",
                        u"职务变动"};
// The institution layout has no non-leader column; its special-post mark stands in column 4.
constexpr Layout kInstitution{0,
                              1,
                              2,
                              3,
                              4,
                              5,
                              6,
                              7,
                              -1,
                              8,
                              9,
                              10,
                              11,
                              12,
                              13,
                              18,
                              26,
                              27,
                              28,
                              29,
                              30,
                              31,
                              34,
                              u"参加工作时间填写有误！",
                              u"任职时间填写有误！",
                              u"聘用岗位"};

const QString kBornText = QStringLiteral("出生年月填写有误！");
const QString kLowerMonthText = QStringLiteral("任低一职时间有误！");

// One data row as the import writes it, every month already 'YYYY.MM'.
struct Person {
    int sheetRow = 0;
    QString name, sex, born, start, placement;
    QString category, categoryShown, post, lowerPost;
    bool nonLeader = false; // organ: any text in the mark column
    // Becomes 处理 是 or 否 on the start-of-work career row.
    bool startDone = false; // the start row's 处理: the column after the post month holds something
    QString postMonth;      // empty: no post row
    QString lowerMonth;     // empty: no lower-post row
    QString eduLevel, eduYears;
    int weakYears = 0;
    QString formerPay, level, step, gradeWage, postWage, teacherNurse, total, increase;
    // Set only when the special mark column holds text; see the 15 % rule in read.
    QString specialPost; // institution: 教护, 特教 or empty
};

// The month a post row is dated: a year alone is its January, and a post taken by the start
// of work counts from the month after.
QString postRowMonth(const MonthCell& cell, const QString& start) {
    // A year alone becomes its January: "1995" gives "1995.01".
    QString m = cell.kind == MonthCell::Kind::YearOnly ? cell.month + QStringLiteral(".01") : cell.month;
    // Fixed-width 'YYYY.MM' texts compare as months: a start of "1995.03" moves "1995.01", or a
    // month equal to the start, to "1995.04".
    if (m <= start) m = AddMonths(start, 1);
    return m;
}

// Reads one row under one layout; it keeps references, so the sheet and the layout must outlive
// it.
class RowReader {
  public:
    RowReader(const SheetData& sheet, const Layout& l, StaffSheetLayout kind) : s(sheet), l(l), kind(kind) {}

    // The person of the row, or the message naming what is wrong.
    std::optional<Person> read(int row, QString* error) const {
        Person p;
        // Kept from 1 so that progress and messages use the clerk's row numbers.
        p.sheetRow = row + 1;
        auto fail = [&](const QString& text) {
            *error = QStringLiteral("第") + QString::number(row + 1) + text;
            return std::nullopt;
        };
        auto failAt = [&](int column, const QString& caption) {
            *error = CellPlace(row, column) + caption + QStringLiteral("填写有误！");
            return std::nullopt;
        };

        // Birth and start of work must be full months; a year alone or an empty cell is refused.
        const MonthCell born = ReadMonthCell(s, row, l.born);
        if (born.kind != MonthCell::Kind::Month) return fail(kBornText);
        const MonthCell start = ReadMonthCell(s, row, l.start);
        if (start.kind != MonthCell::Kind::Month) return fail(QString::fromUtf16(l.startText));
        p.born = born.month;
        p.start = start.month;

        const MonthCell postMonth = ReadMonthCell(s, row, l.postMonth);
        // Post and lower-post months may be empty, which means no such career row; a year alone is
        // accepted.
        if (postMonth.kind == MonthCell::Kind::Invalid) return fail(QString::fromUtf16(l.postMonthText));
        if (postMonth.kind != MonthCell::Kind::Empty) p.postMonth = postRowMonth(postMonth, p.start);
        const MonthCell lowerMonth = ReadMonthCell(s, row, l.lowerMonth);
        if (lowerMonth.kind == MonthCell::Kind::Invalid) return fail(kLowerMonthText);
        if (lowerMonth.kind != MonthCell::Kind::Empty) p.lowerMonth = postRowMonth(lowerMonth, p.start);

        struct AmountField {
            int column;
            // Pointers to the Person members, so one loop reads and checks every amount column.
            QString Person::*field;
            const char16_t* caption;
        };
        const AmountField amounts[] = {
            {l.formerPay, &Person::formerPay, u"原工资"}, {l.gradeWage, &Person::gradeWage, u"薪级工资"},
            {l.postWage, &Person::postWage, u"岗位工资"}, {l.teacherNurse, &Person::teacherNurse, u"教护"},
            {l.total, &Person::total, u"套改后工资合计"}, {l.increase, &Person::increase, u"月增资"},
            {l.eduYears, &Person::eduYears, u"学制"},
        };
        for (const AmountField& a : amounts) {
            // A column the layout lacks leaves that field empty, such as the teacher/nurse wage on
            // the organ sheet.
            if (a.column < 0) continue;
            const std::optional<QString> v = ReadAmountCell(s, row, a.column);
            if (!v) return failAt(a.column, QString::fromUtf16(a.caption));
            p.*(a.field) = *v;
        }

        // The weak years: a count, at most the years from the start of work to 2005.
        const std::optional<QString> weak = ReadAmountCell(s, row, l.weakYears);
        if (!weak) return failAt(l.weakYears, QStringLiteral("不称职年数"));
        const Amount w = Val(*weak);
        if (w < Amount()) return failAt(l.weakYears, QStringLiteral("不称职年数"));
        // The count is rounded half to even, so 2.5 gives 2. Example: a start of "2003.05" allows
        // at most 3 years (2003 to 2005), and a start in 2006 or later allows none.
        const qint64 k = w.rounded(0, Rounding::HalfEven).wholePart();
        const int yearsTo2005 = std::max(0, 2006 - MonthYear(p.start));
        if (k > yearsTo2005) return failAt(l.weakYears, QStringLiteral("不称职年数"));
        p.weakYears = int(k);

        p.name = CellValueText(s, row, l.name);
        p.sex = CellValueText(s, row, l.sex);
        p.placement = CellValueText(s, row, l.placement);
        p.category = CellValueText(s, row, l.category);
        // The category goes in twice: its value goes to the post rows and the reform row, and the
        // text the cell shows goes to the start and lower-post rows.
        p.categoryShown = CellShownText(s, row, l.category);
        p.post = CellValueText(s, row, l.post);
        p.lowerPost = CellShownText(s, row, l.lowerPost);
        p.eduLevel = CellValueText(s, row, l.eduLevel);
        p.level = CellValueText(s, row, l.level);
        p.step = CellValueText(s, row, l.step);
        // The organ sheet takes 处理 from its non-leader column, the institution sheet from its post
        // month column.
        const int doneColumn = kind == StaffSheetLayout::Organ ? l.nonLeader : l.postMonth;
        p.startDone = !CellValueText(s, row, doneColumn).isEmpty();
        if (kind == StaffSheetLayout::Organ) {
            p.nonLeader = !CellValueText(s, row, l.nonLeader).isEmpty();
        } else if (!CellValueText(s, row, l.specialMark).isEmpty()) {
            // Above the rounded-up 15 % of the two wages the post is special education.
            const int limit = rounding::CeilIntPercent(Val(p.gradeWage) + Val(p.postWage), 15);
            p.specialPost = Val(p.teacherNurse) > Amount::fromInt(limit) ? QStringLiteral("特教")
                                                                         : QStringLiteral("教护");
        }
        return p;
    }

    // The cells of the row the import reads that are formulas without a stored result.
    QStringList formulasWithoutResult(int row) const {
        // Every column of the layout is listed; the -1 columns are skipped by
        // FormulasWithoutResult.
        return FormulasWithoutResult(
            s, row, {l.name,      l.sex,       l.born,         l.start,     l.specialMark, l.category,
                     l.post,      l.postMonth, l.nonLeader,    l.lowerPost, l.lowerMonth,  l.eduLevel,
                     l.eduYears,  l.weakYears, l.placement,    l.formerPay, l.level,       l.step,
                     l.gradeWage, l.postWage,  l.teacherNurse, l.total,     l.increase});
    }

  private:
    const SheetData& s;
    const Layout& l;
    StaffSheetLayout kind;
};

// Writes the rows of one person at a time, all into the one unit, inside the transaction that run
// opens.
class Writer {
  public:
    Writer(Db& db, StaffSheetLayout kind, const QString& unitCode, const QString& unitName)
        : db(db), kind(kind), code(unitCode), unitName(unitName), staff(db), career(db), education(db),
          appraisals(db), salary(db) {}

    // Keys are five digits padded with zeros, so "00041" is followed by "00042".
    QString nextKey() {
        // Within the one transaction nothing else writes: the key after the last one given is
        // what the record layer would give, until the top key is reached.
        if (!last.isEmpty() && last.toInt() < 99999) {
            last = QStringLiteral("%1").arg(last.toInt() + 1, 5, 10, QLatin1Char('0'));
            return last;
        }
        // On the first call, and once 99999 is reached, the next key comes from the staff records.
        last = staff.nextPersonKey();
        return last;
    }

    // Writes the person's rows; his key.
    QString write(const Person& p) {
        const QString key = nextKey();
        StaffRow s;
        s.key = key;
        s.name = p.name;
        s.sex = p.sex;
        s.born = p.born;
        s.placement = p.placement;
        // Pay and total both take the sheet's total after the reform; the allowance is written
        // empty.
        s.pay = p.total;
        s.allowance = QString(QLatin1String(""));
        s.total = p.total;
        s.unitCode = code;
        s.unitName = unitName;
        s.level = p.level;
        s.step = p.step;
        s.formerPay = p.formerPay;
        s.category = p.category;
        s.post = p.post;
        s.workStart = p.start;
        staff.insert(s);

        EducationRow e;
        e.key = key;
        e.graduated = p.start;
        // The graduation month is set to the start of work.
        e.level = p.eduLevel;
        e.years = p.eduYears;
        // 是 is written only when a length of schooling was given.
        e.counts = p.eduYears.isEmpty() ? QString(QLatin1String("")) : kYes;
        e.unitCode = code;
        e.unitName = unitName;
        education.insert(e);

        const bool organ = kind == StaffSheetLayout::Organ;
        const QString reason = organ ? QStringLiteral("职务变动") : QStringLiteral("聘用岗位");
        // Builds one career row and inserts it at once, so the order of the calls below is the
        // order in which rows are inserted.
        auto event = [&](const QString& month, const QString& why, const QString& category,
                         const QString& post, const QString& nonLeader, const QString& special,
                         const QString& done) {
            CareerEventRow r;
            r.key = key;
            r.month = month;
            r.reason = why;
            r.category = category;
            r.post = post;
            r.nonLeader = nonLeader;
            r.postGrade = QString(QLatin1String(""));
            r.specialPost = special;
            r.unitCode = code;
            r.unitName = unitName;
            r.processed = done;
            career.insert(r);
        };
        const QString none(QLatin1String(""));
        auto startRow = [&] {
            // The start row takes the category the cell shows and the 处理 read from the sheet, and
            // gets a special post on the institution sheet only.
            event(p.start, QStringLiteral("新参加工作"), p.categoryShown, none, none,
                  organ ? none : p.specialPost, p.startDone ? kYes : kNo);
        };
        // The organ sheet writes its start row first and then its post row; the institution sheet
        // writes them the other way round.
        if (organ) {
            startRow();
            if (!p.postMonth.isEmpty())
                event(p.postMonth, reason, p.category, p.post, p.nonLeader ? kYes : kNo, none, kYes);
        } else {
            if (!p.postMonth.isEmpty())
                event(p.postMonth, reason, p.category, p.post, none, p.specialPost, kYes);
            startRow();
        }
        // A lower-post row uses the same reason as the post row and is always marked processed.
        if (!p.lowerMonth.isEmpty())
            event(p.lowerMonth, reason, p.categoryShown, p.lowerPost, none, organ ? none : p.specialPost,
                  kYes);

        // Only a person who started work by the reform month gets a reform salary row; the
        // comparison works on the fixed-width 'YYYY.MM' texts.
        if (p.start <= kReformMonth) {
            SalaryRow g;
            g.key = key;
            g.unitCode = code;
            g.unitName = unitName;
            g.reason = kReformReason;
            g.month = kReformMonth;
            g.category = p.category;
            g.post = p.post;
            // Only the organ sheet has a non-leader column, so only its persons can get 是 here.
            g.nonLeader = organ && p.nonLeader ? kYes : none;
            g.specialPost = organ ? none : p.specialPost;
            g.level = p.level;
            g.step = p.step;
            g.postWage = p.postWage;
            g.gradeWage = p.gradeWage;
            g.teacherNurse = organ ? none : p.teacherNurse;
            g.housing = g.allowance = g.special1 = g.special2 = g.special3 = none;
            // The amounts come from the sheet as they stand; only the remote-area allowance is
            // looked up in the standards.
            g.remote = remoteAllowance(p.category, p.post);
            g.total = p.total;
            g.increase = p.increase;
            g.approvalMonth = none;
            salary.insert(g);
        }

        // Counts back from 2005: 3 weak years gives 不称职 for 2005, 2004 and 2003.
        for (int i = 1; i <= p.weakYears; ++i) {
            AppraisalRow a;
            a.key = key;
            a.year = QString::number(2006 - i);
            a.result = QStringLiteral("不称职");
            a.unitCode = code;
            a.unitName = unitName;
            appraisals.insert(a);
        }
        return key;
    }

  private:
    // The standard at the reform month, looked up once for each category and post of the sheet.
    QString remoteAllowance(const QString& category, const QString& post) {
        // The unit separator 0x1F keeps a category "A" with post "BC" apart from a category "AB"
        // with post "C".
        const QString k = category + QChar(0x1F) + post;
        auto it = remote.constFind(k);
        if (it == remote.constEnd())
            it = remote.insert(k, GetRemoteAreaAllowance(standards, category, QString(post), kReformMonth));
        return *it;
    }

    Db& db;
    // Initialised from db, which is declared above it and so is set first; moving db below this
    // member would hand Standards an unbound reference.
    Standards standards{db};
    StaffSheetLayout kind;
    QString code, unitName, last;
    QHash<QString, QString> remote;
    StaffRecords staff;
    CareerEvents career;
    EducationRecords education;
    AppraisalRecords appraisals;
    SalaryRows salary;
};

} // namespace

QString StaffSheetImport::EndText(StaffSheetLayout layout, int imported, int existing, int endRow,
                                  bool rowsFollow) {
    // The two layouts differ only in the first line of the message.
    QString text =
        ImportEndText(layout == StaffSheetLayout::Organ ? QStringLiteral("数据导入完毕，请检查！")
                                                        : QStringLiteral("数据导入完毕，请刷新检查！"),
                      imported, existing);
    // endRow is the row, counted from 1, whose blank name ended the import.
    if (rowsFollow)
        text += QStringLiteral("\n第%1行姓名为空，导入到此为止；其下还有数据，没有导入。").arg(endRow);
    return text;
}

StaffImportOutcome StaffSheetImport::show(StaffImportOutcome out, const QString& title, const QString& text,
                                          MsgIcon icon) {
    // Records the text as the last message shown and then shows it.
    out.message = text;
    m_notifier.message(title, text, icon);
    return out;
}

bool StaffSheetImport::unitReady(const QString& unitBoxText, const QString& unitCode) {
    // The box text is trimmed of full-width blanks too; the unit must also be found in the unit
    // records.
    const bool ready = !TrimBlanks(unitBoxText).isEmpty() && !unitCode.trimmed().isEmpty() &&
                       UnitRecords(m_db).nameOf(unitCode).has_value();
    if (!ready) m_notifier.notice(QStringLiteral("没有选择单位,请选择单位或者新建单位!"));
    return ready;
}

StaffImportOutcome StaffSheetImport::run(const QString& path, StaffSheetLayout layout,
                                         const QString& unitBoxText, const QString& unitCode) {
    using S = StaffImportOutcome::Status;
    StaffImportOutcome out;
    if (!unitReady(unitBoxText, unitCode)) {
        out.status = S::NoUnit;
        out.message = QStringLiteral("没有选择单位,请选择单位或者新建单位!");
        return out;
    }
    // Found by unitReady, so value_or only guards the call.
    const QString unitName = UnitRecords(m_db).nameOf(unitCode).value_or(QString()).trimmed();
    // An empty path leaves the default status, Cancelled, with no message.
    if (path.isEmpty()) return out;
    if (!QFileInfo(path).isFile()) {
        out.status = S::FileMissing;
        return show(out, kTitleSystem, QStringLiteral("文件名或路径有误,请检查文件名或路径是否存在"),
                    MsgIcon::Warning);
    }
    // Only the .xls extension is accepted, in any letter case.
    if (!path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) {
        out.status = S::NotXls;
        return show(out, kTitleSystem, QStringLiteral("文件名或路径有误"), MsgIcon::Information);
    }

    // A window that runs the import keeps being drawn through the connection's busy handler:
    // while the workbook is decoded (aside) and while its rows are read and checked.
    const std::function<void()> tick = m_db.busyHandler();
    SheetReader reader;
    bool opened = false;
    // Opening runs aside while tick keeps the window drawn; the reader is used only after the call
    // returns.
    RunInBackground([&] { opened = reader.open(path); }, tick);
    if (!opened) {
        out.status = S::Unreadable;
        return show(out, kTitleSystem, reader.errorString(), MsgIcon::Warning);
    }
    const SheetData& sheet = reader.activeSheet();
    const Layout& l = layout == StaffSheetLayout::Organ ? kOrgan : kInstitution;

    // Every row is read and checked before anything is written.
    const RowReader rows(sheet, l, layout);
    std::vector<Person> persons;
    persons.reserve(size_t(std::max(0, sheet.rowCount() - kFirstDataRow)));
    QStringList unresolved;
    int row = kFirstDataRow;
    // Data end at the first row whose name cell is blank, or at the last row of the sheet.
    for (; row < sheet.rowCount() && !CellValueText(sheet, row, l.name).isEmpty(); ++row) {
        if (tick) tick();
        QString error;
        std::optional<Person> p = rows.read(row, &error);
        // The first refused row stops everything: nothing has been written, and endRow names that
        // row.
        if (!p) {
            out.status = S::RowRefused;
            out.endRow = row + 1;
            return show(out, kTitleNotice, error, MsgIcon::Warning);
        }
        // Formula cells are gathered over all rows so that one message can name them all.
        unresolved << rows.formulasWithoutResult(row);
        persons.push_back(std::move(*p));
    }
    // The blank-name row counted from 1, or one past the last row when the sheet ends first.
    out.endRow = row + 1;
    // A value the file does not hold is never imported as an empty one.
    if (!unresolved.isEmpty()) {
        out.status = S::FormulaWithoutResult;
        return show(out, kTitleNotice, FormulasWithoutResultText(unresolved), MsgIcon::Warning);
    }
    // Scans every cell below the blank-name row and stops at the first that holds text.
    for (int below = row + 1; below < sheet.rowCount() && !out.rowsFollow; ++below)
        for (int c = 0; c < sheet.columnCount() && !out.rowsFollow; ++c)
            out.rowsFollow = !CellValueText(sheet, below, c).isEmpty();

    if (m_progress) m_progress->setRange(out.endRow);
    QString failure;
    try {
        Transaction tx(m_db);
        // A person is in the unit already under the same name, birth month and start of work;
        // the persons written join them, so a sheet naming one twice writes him once.
        QHash<PersonIdentity, QString> present = StaffRecords(m_db).byIdentity(unitCode);
        Writer writer(m_db, layout, unitCode, unitName);
        for (const Person& p : persons) {
            if (m_progress) m_progress->setValue(p.sheetRow);
            const PersonIdentity id = IdentityOf(p.name, p.born, p.start);
            if (present.contains(id)) {
                out.existing << p.name;
                continue;
            }
            present.insert(id, writer.write(p));
            ++out.imported;
        }
        tx.commit();
    } catch (const DbError& e) {
        failure = e.clerkText();
    }
    if (!failure.isEmpty()) {
        out.status = S::Failed;
        out.imported = 0;
        out.existing.clear();
        return show(out, kTitleSystem, QStringLiteral("导入失败，没有写入任何数据：") + failure,
                    MsgIcon::Critical);
    }

    out.status = S::Imported;
    out.message = EndText(layout, out.imported, int(out.existing.size()), out.endRow, out.rowsFollow);
    // The closing message also lists the names already held by the unit, which were not imported.
    TellImportEnd(m_notifier, out.message, out.existing);
    return out;
}

} // namespace kav::exchange
