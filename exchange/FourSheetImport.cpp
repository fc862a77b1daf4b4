/*
 * Reads a four-sheet workbook fully into memory, then writes each person and their education,
 * appraisal and career rows under a fresh key, with salary computed by the engine. Parsing
 * finishes before any write: readWorkbook and its helpers throw Refusal on a missing sheet, an
 * empty or repeated id, a bad month or amount, or a formula without a stored result, and run turns
 * that into a warning without touching the database. Writing runs in one Transaction, and each
 * person's career events are interleaved with placement rebuilds and salary computation. A DbError
 * or std::exception leaves the transaction uncommitted and the imported count at zero.
 */
#include "FourSheetImport.h"

#include "BackgroundWork.h"
#include "Drivers.h"
#include "ImportEnd.h"
#include "ReformRebuild.h"
#include "SheetCells.h"
#include "SheetReader.h"
#include "Values.h"
#include "records/AppraisalRecords.h"
#include "records/CareerEvents.h"
#include "records/EducationRecords.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"
#include "records/UnitRecords.h"

#include <QHash>

#include <optional>
#include <vector>

namespace kav::exchange {

using namespace records;

namespace {

const QString kTitleNotice = QStringLiteral("提示信息");
const QString kTitleSystem = QStringLiteral("系统提示");
// This is a zero-based row index, so 2 is sheet row 3.
constexpr int kFirstDataRow = 2; // row 1 the header, row 2 skipped

// One data row of a sheet: its sheet row (from 1) and its cells as texts, by column.
struct Record {
    // This is one-based; cell readers are passed sheetRow - 1 to get the zero-based index back.
    int sheetRow = 0;
    QStringList fields;
    // QStringList::value gives an empty string for an index past the columns read.
    QString field(int i) const { return fields.value(i); }
};

// Thrown by the parsing helpers with text for the clerk, and caught only in run.
struct Refusal {
    QString text;
};

// Holds a reference to the sheet, so the SheetReader that owns it must outlive the table; it reads
// only the first m_columns columns of each row.
class SheetTable {
  public:
    SheetTable(const SheetData& sheet, int columns) : m_sheet(sheet), m_columns(columns) {}

    // The rows from row 3 on that hold anything in the columns read. A formula whose result the
    // file lacks is added to `unresolved`.
    std::vector<Record> records(QStringList& unresolved) const {
        std::vector<Record> out;
        // A row whose cells are all empty is dropped. A cell with a formula but no stored result
        // still keeps its row, even though its text is empty, and is listed in unresolved.
        for (int row = kFirstDataRow; row < m_sheet.rowCount(); ++row) {
            Record r;
            r.sheetRow = row + 1;
            bool any = false;
            for (int c = 0; c < m_columns; ++c) {
                r.fields << CellValueText(m_sheet, row, c);
                any = any || !r.fields.last().isEmpty();
                if (m_sheet.formulaWithoutResult(row, c)) {
                    unresolved << CellPlace(row, c, m_sheet.name());
                    any = true;
                }
            }
            if (any) out.push_back(std::move(r));
        }
        return out;
    }

    // The month of a cell, 'YYYY.MM'; empty only when allowed.
    QString month(const Record& r, int column, const QString& caption, bool required) const {
        // For a month, an empty cell is allowed only when not required: the birth month passes
        // false and the change month of 简历表 passes true. Any other kind of cell is refused with
        // its place.
        const MonthCell m = ReadMonthCell(m_sheet, r.sheetRow - 1, column);
        if (m.kind == MonthCell::Kind::Month) return m.month;
        if (m.kind == MonthCell::Kind::Empty && !required) return {};
        throw Refusal{where(r, column) + caption + QStringLiteral("填写有误！")};
    }

    QString amount(const Record& r, int column, const QString& caption) const {
        // The amount is refused whenever ReadAmountCell gives no value.
        const std::optional<QString> a = ReadAmountCell(m_sheet, r.sheetRow - 1, column);
        if (!a) throw Refusal{where(r, column) + caption + QStringLiteral("填写有误！")};
        return *a;
    }

    QString where(const Record& r, int column) const {
        return CellPlace(r.sheetRow - 1, column, m_sheet.name());
    }

  private:
    const SheetData& m_sheet;
    int m_columns;
};

struct Person {
    Record basic;
    QString id, name, sex, born, placement, total;
};
struct Education {
    QString graduated, level, years, counts;
};
struct Appraisal {
    QString year, result;
};
struct Event {
    QString month, reason, category, post, nonLeader, postGrade, specialPost;
};

struct Workbook {
    std::vector<Person> persons;
    QHash<QString, std::vector<Education>> education;
    QHash<QString, std::vector<Appraisal>> appraisals;
    QHash<QString, std::vector<Event>> events;
};

const SheetData& sheetNamed(const SheetReader& reader, const QString& name) {
    // A negative index means the workbook has no sheet of that name. All four sheets are looked up
    // before any row is read, so a missing sheet is refused first.
    const int i = reader.sheetIndex(name);
    if (i < 0) throw Refusal{QStringLiteral("工作簿中没有“%1”工作表，请检查！").arg(name)};
    return reader.sheet(i);
}

Workbook readWorkbook(const SheetReader& reader) {
    Workbook book;
    const SheetData& basicSheet = sheetNamed(reader, QStringLiteral("基本情况表"));
    const SheetData& eduSheet = sheetNamed(reader, QStringLiteral("学历表"));
    const SheetData& khSheet = sheetNamed(reader, QStringLiteral("考核表"));
    const SheetData& jlSheet = sheetNamed(reader, QStringLiteral("简历表"));

    QStringList unresolved;
    const SheetTable basic(basicSheet, 6);
    // Maps each id to the sheet row where it first appeared, so the refusal names both rows. For
    // example, id 7 on rows 3 and 9 is refused at row 9, citing row 3.
    QHash<QString, int> idRows;
    for (const Record& r : basic.records(unresolved)) {
        Person p;
        p.basic = r;
        p.id = r.field(0);
        if (p.id.isEmpty()) throw Refusal{basic.where(r, 0) + QStringLiteral("人员编号为空！")};
        if (idRows.contains(p.id))
            throw Refusal{basic.where(r, 0) +
                          QStringLiteral("人员编号与第%1行重复！").arg(idRows.value(p.id))};
        idRows.insert(p.id, r.sheetRow);
        p.name = r.field(1);
        p.sex = r.field(2);
        p.born = basic.month(r, 3, QStringLiteral("出生年月"), false);
        p.placement = r.field(4);
        p.total = basic.amount(r, 5, QStringLiteral("合计"));
        book.persons.push_back(std::move(p));
    }
    // Checked after the loop, so rows that exist but are all blank also end up here.
    if (book.persons.empty()) throw Refusal{QStringLiteral("基本情况表中没有人员数据（数据从第3行开始）！")};

    const SheetTable edu(eduSheet, 5);
    // Rows are grouped by id with no check against the basic sheet. run looks up only the ids of
    // persons, so rows whose id has no person are read but never written. In the last column, "√"
    // becomes 是 and anything else becomes 否.
    for (const Record& r : edu.records(unresolved))
        book.education[r.field(0)].push_back(
            {edu.month(r, 1, QStringLiteral("毕业年月"), false), r.field(2), r.field(3),
             r.field(4) == QStringLiteral("√") ? QStringLiteral("是") : QStringLiteral("否")});
    const SheetTable kh(khSheet, 3);
    for (const Record& r : kh.records(unresolved))
        book.appraisals[r.field(0)].push_back({r.field(1), r.field(2)});
    const SheetTable jl(jlSheet, 8);
    // The sheet order of a person's events is kept in the vector, and run processes them in that
    // order.
    for (const Record& r : jl.records(unresolved))
        book.events[r.field(0)].push_back({jl.month(r, 1, QStringLiteral("变化年月"), true), r.field(2),
                                           r.field(3), r.field(4), r.field(5), r.field(6),
                                           FourSheetImport::SpecialPostOfCode(r.field(7))});
    // A value the file does not hold is never imported as an empty one.
    if (!unresolved.isEmpty()) throw Refusal{FormulasWithoutResultText(unresolved)};
    return book;
}

} // namespace

// Trims the code and left-pads an all-digit code shorter than 7 with zeros. For example, "100000"
// becomes "0100000" and maps to 教护, and "300000" maps to 特教. "A100000" is not padded, and
// "12345678" stays as it is; both give an empty result.
QString FourSheetImport::SpecialPostOfCode(const QString& code) {
    QString c = TrimBlanks(code);
    bool digits = !c.isEmpty();
    for (QChar ch : c)
        digits = digits && ch.isDigit();
    if (digits && c.size() < 7) c = c.rightJustified(7, QLatin1Char('0'));
    if (c == QStringLiteral("0100000") || c == QStringLiteral("0200000")) return QStringLiteral("教护");
    if (c == QStringLiteral("0300000")) return QStringLiteral("特教");
    return {};
}

// Records the text as the outcome's message and shows it, so every early return leaves the last
// shown message in the outcome.
FourSheetOutcome FourSheetImport::show(FourSheetOutcome out, const QString& title, const QString& text,
                                       MsgIcon icon) {
    out.message = text;
    m_notifier.message(title, text, icon);
    return out;
}

FourSheetOutcome FourSheetImport::run(const QString& path, const QString& unitCode) {
    using S = FourSheetOutcome::Status;
    FourSheetOutcome out;
    // A blank code is refused without a query. nameOf gives no value when no unit holds the code.
    const std::optional<QString> found =
        unitCode.trimmed().isEmpty() ? std::nullopt : UnitRecords(m_db).nameOf(unitCode);
    if (!found) {
        out.status = S::NoUnit;
        return show(out, kTitleNotice, QStringLiteral("请选择数据所属单位！"), MsgIcon::Warning);
    }
    const QString unitName = found->trimmed();
    // The unit is checked before the path, so a missing unit is reported even for a cancelled
    // dialog. A cancel leaves the status at Cancelled with no message.
    if (path.isEmpty()) return out;

    // A window that runs the import keeps being drawn while the workbook is decoded (aside).
    SheetReader reader;
    bool opened = false;
    // The reader and the flag are captured by reference and read once the call returns.
    RunInBackground([&] { opened = reader.open(path); }, m_db.busyHandler());
    if (!opened) {
        out.status = S::Unreadable;
        return show(out, kTitleSystem, reader.errorString(), MsgIcon::Warning);
    }
    Workbook book;
    try {
        book = readWorkbook(reader);
    } catch (const Refusal& r) {
        out.status = S::Refused;
        return show(out, kTitleNotice, r.text, MsgIcon::Warning);
    }

    EngineContext ctx{m_db, m_clock, m_notifier, unitCode, nullptr, nullptr};
    RunReport report;
    // Each step loads the person's history as the rows stand, computes and writes it back.
    const auto rebuildPlacement = [&](const QString& key) {
        ComputeOnHistory(ctx, key, [&](PersonHistory& person) { RebuildReformPlacement(ctx, person); });
    };
    const auto compute = [&](const QString& key) {
        ComputeOnHistory(ctx, key, [&](PersonHistory& person) { ComputePersonSalary(ctx, person, report); });
    };
    QString failure;
    if (m_progress) m_progress->setRange(int(book.persons.size()));
    try {
        Transaction tx(m_db);
        StaffRecords staff(m_db);
        EducationRecords education(m_db);
        AppraisalRecords appraisals(m_db);
        CareerEvents career(m_db);
        SalaryRows salary(m_db);
        const QString none(QLatin1String(""));
        int i = 0;
        for (const Person& p : book.persons) {
            ++i;
            const QString key = staff.nextPersonKey();
            StaffRow s;
            s.unitCode = unitCode;
            s.key = key;
            s.name = p.name;
            s.sex = p.sex;
            s.born = p.born;
            s.placement = p.placement;
            // The workbook has no columns for these fields, so they are set to none.
            s.workStart = s.post = s.category = s.level = s.step = s.pay = s.allowance = none;
            s.total = p.total;
            s.unitName = unitName;
            s.reformYears = s.checkMark = s.tenureYear = s.stepYear = s.formerPay = none;
            staff.insert(s);

            // QHash::value gives an empty vector for an id with no rows on that sheet.
            for (const Education& e : book.education.value(p.id))
                education.insert({key, e.graduated, e.level, e.years, e.counts, unitName, unitCode});
            for (const Appraisal& a : book.appraisals.value(p.id))
                appraisals.insert({key, a.year, a.result, unitName, unitCode});

            // Events up to the reform wait for the reform placement; each later one is computed
            // as it comes, after the placement of those before it.
            bool rebuilt = false;
            for (const Event& e : book.events.value(p.id)) {
                CareerEventRow row{
                    key,           e.month,  e.reason, e.category,          e.post, e.postGrade, e.nonLeader,
                    e.specialPost, unitCode, unitName, QStringLiteral("否")};
                // Months are compared as 'YYYY.MM' text, whose fixed width makes text order match
                // time order; for example, "2005.12" sorts before "2006.07".
                if (e.month <= kReformMonth) {
                    career.insert(row);
                    continue;
                }
                // On the first event after the reform, if no salary rows exist yet and earlier
                // events do, the placement is built and computed once before this event is
                // inserted. Trace for events 2003.05, 2008.03 and 2010.01: 2003.05 is inserted.
                // 2008.03 triggers the rebuild, then is inserted and computed. 2010.01 finds
                // salary rows, so it is only inserted and computed.
                if (!salary.hasAny(key) && !career.inOrder(key).empty()) {
                    rebuildPlacement(key);
                    compute(key);
                    rebuilt = true;
                }
                career.insert(row);
                compute(key);
            }
            // This covers persons with no post-reform event, and those whose first post-reform
            // event found no earlier events; the rebuild then runs once over everything inserted.
            if (!rebuilt) {
                rebuildPlacement(key);
                compute(key);
            }
            ++out.imported;
            if (m_progress) m_progress->setValue(i);
        }
        // The commit is reached only after every person, so the progress bar can show persons that
        // are then rolled back.
        tx.commit();
    } catch (const DbError& e) {
        failure = e.clerkText();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        out.status = S::Failed;
        // Nothing was committed, so the count shown and returned is zero.
        out.imported = 0;
        return show(out, kTitleSystem, QStringLiteral("导入失败，没有写入任何数据：") + failure,
                    MsgIcon::Critical);
    }
    // Run by this code only after a successful commit.
    TellRunEnd(ctx, report, RunKind::WholeHistory);

    out.status = S::Imported;
    // The existing count is zero because every row becomes a new person and none is skipped. The
    // empty name list means the box has no details.
    out.message = ImportEndText(QStringLiteral("导入完毕！"), out.imported, 0);
    TellImportEnd(m_notifier, out.message, {});
    return out;
}

} // namespace kav::exchange
