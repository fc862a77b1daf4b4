/*
 * Dialog where the clerk picks who a report goes to, a month range, the change reasons and the
 * kind of report, then previews or prints it. print checks the form output, normalizes both month
 * boxes and calls PrintReport. PrintReport turns the kind into m_reportKey and runs one of four
 * routines: individual report, unit detail, review sheet or history. Most go through printForms.
 * Per form, printForms calls a fill callback, then either shows a preview or sends the form
 * through a PrintCommand. State shared between steps is m_fromMonth and m_toMonth (set only by
 * storeMonths), m_reportClass, m_reportKey and m_paySystem.
 */
#include "FrmPrint.h"

#include "FrmRsdl.h"
#include "HistoryTable.h"
#include "PrintChoices.h"
#include "PrintCommand.h"
#include "PrintList.h"
#include "ReviewSheet.h"
#include "StaffRecords.h"
#include "UnitDetailList.h"
#include "UnitRecords.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kav {

using namespace Qt::StringLiterals;

FrmPrint::FrmPrint(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(u"打印表格"_s);

    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const QString captions[] = {u"报组织部"_s, u"报人事局"_s, u"报人事代理"_s};
    for (int i = 0; i < 3; ++i) {
        // Button id equals the index, and a click stores that option's category in m_reportClass
        // at once.
        m_options[i] = new QRadioButton(captions[i], this);
        group->addButton(m_options[i], i);
        top->addWidget(m_options[i]);
        connect(m_options[i], &QRadioButton::clicked, this,
                [this, i] { m_reportClass = CategoryOfOption(i); });
    }
    m_options[1]->setChecked(true);
    top->addStretch();
    m_categories = new QPushButton(u"分类设置"_s, this);
    connect(m_categories, &QPushButton::clicked, this, [this] { openCategories(); });
    top->addWidget(m_categories);
    layout->addLayout(top);

    auto* months = new QHBoxLayout;
    m_from = new QLineEdit(this);
    m_to = new QLineEdit(this);
    for (QLineEdit* box : {m_from, m_to}) {
        box->setFixedWidth(Tw(1200));
        // The dialog filters these boxes, so losing focus runs the month rules in eventFilter.
        box->installEventFilter(this);
    }
    m_query = new QPushButton(u" 查询"_s, this);
    connect(m_query, &QPushButton::clicked, this, [this] { QueryReasonCounts(); });
    months->addWidget(m_from);
    months->addWidget(new QLabel(u"起至"_s, this));
    months->addWidget(m_to);
    months->addWidget(m_query);
    months->addStretch();
    layout->addLayout(months);

    auto* boxes = new QGridLayout;
    QFont bold = font();
    bold.setBold(true);
    const QStringList& reasons = PrintReasonTexts();
    // Four reasons per row with a check box and its count label side by side: reason 5 sits at row
    // 1, columns 2 and 3; the 18th fills row 4 halfway.
    for (int i = 0; i < 18; ++i) {
        m_reasons[i] = new QCheckBox(reasons[i], this);
        m_counts[i] = new QLabel(this);
        m_counts[i]->setFont(bold);
        m_counts[i]->setMinimumWidth(Tw(500));
        boxes->addWidget(m_reasons[i], i / 4, (i % 4) * 2);
        boxes->addWidget(m_counts[i], i / 4, (i % 4) * 2 + 1);
        // Only ticking runs the rule; unticking is never blocked.
        connect(m_reasons[i], &QCheckBox::toggled, this, [this, i](bool on) {
            if (on) tickRule(i);
        });
    }
    layout->addLayout(boxes);

    auto* ticks = new QHBoxLayout;
    m_selectAll = new QPushButton(u"全部选择"_s, this);
    m_clear = new QPushButton(u"清空选择"_s, this);
    // setChecked emits toggled for each box that turns on, so tickRule still runs and may untick
    // boxes whose count does not allow it.
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : m_reasons)
            box->setChecked(true);
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : m_reasons)
            box->setChecked(false);
    });
    ticks->addWidget(m_selectAll);
    ticks->addWidget(m_clear);
    ticks->addStretch();
    layout->addLayout(ticks);

    auto* bottom = new QHBoxLayout;
    m_kind = new QComboBox(this);
    // The box is editable, so the kind can be typed; PrintReport decides what typed text means.
    m_kind->setEditable(true);
    m_kind->addItems(ReportKindTexts());
    // The kinds whose forms are not built yet are listed but cannot be picked.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_kind->model()))
        for (int i = 0; i < model->rowCount(); ++i)
            model->item(i)->setEnabled(ReportKindAvailable(ReportKindTexts().at(i)));
    // activated fires only on the clerk's choice, so the constructor calls kindPicked itself.
    connect(m_kind, &QComboBox::activated, this, [this](int index) { kindPicked(index); });
    m_direct = new QCheckBox(u"不预览直接打印"_s, this);
    m_perPageLabel = new QLabel(u"人/页"_s, this);
    m_perPage = new QComboBox(this);
    m_perPage->addItems({u"10"_s, u"20"_s});
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(true);
    m_progress->hide();
    m_printButton = new QPushButton(u" 打 印"_s, this);
    connect(m_printButton, &QPushButton::clicked, this, [this] { print(); });
    bottom->addWidget(m_kind);
    bottom->addWidget(m_direct);
    bottom->addWidget(m_perPageLabel);
    bottom->addWidget(m_perPage);
    bottom->addStretch();
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_printButton);
    layout->addLayout(bottom);

    // Opening: staff without a category are reported to the personnel bureau, and the unit's
    // pay system picks the organ or institution forms.
    try {
        // A database error shows a box but the dialog still opens, with m_paySystem left empty so
        // the notice below follows.
        records::StaffRecords(m_ctx.db).defaultReportTo(m_ctx.state.CurrentUnitCode);
        m_paySystem = records::UnitRecords(m_ctx.db).paySystemOf(m_ctx.state.CurrentUnitName);
    } catch (const DbError& e) {
        m_ctx.notifier.message(u"系统提示"_s, e.clerkText(), MsgIcon::Critical);
    }
    if (m_paySystem.isEmpty())
        m_ctx.notifier.notice(u"请您设置单位的工资性质！机关工资与事业工资打印表格有差异！"_s);
    m_kind->setCurrentIndex(0);
    kindPicked(0);
    // Set after kindPicked; QueryReasonCounts and PrintReport replace it with the checked option
    // anyway.
    m_reportClass = u"2"_s;
}

bool FrmPrint::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        if (watched == m_from) leaveFromBox();
        if (watched == m_to) leaveToBox();
    }
    // The base filter's result is returned, so the focus-out event still reaches the box.
    return QDialog::eventFilter(watched, e);
}

void FrmPrint::leaveFromBox() {
    m_from->setText(NormalizeFromMonth(m_from->text()));
    storeMonths();
}

void FrmPrint::leaveToBox() {
    // The to-month rule also takes today's date from the context clock.
    m_to->setText(NormalizeToMonth(m_to->text(), m_ctx.clock.today()));
    storeMonths();
}

void FrmPrint::storeMonths() {
    m_fromMonth = m_from->text().trimmed();
    // Stored trimmed; queries and fills read these members, not the box text.
    m_toMonth = m_to->text().trimmed();
}

// Returns the first checked option's category, or "2" when none is checked.
QString FrmPrint::chosenCategory() const {
    for (int i = 0; i < 3; ++i)
        if (m_options[i]->isChecked()) return CategoryOfOption(i);
    return u"2"_s;
}

void FrmPrint::QueryReasonCounts() {
    // Boxes the clerk never entered take their rules too: an empty range means from 2006.07 up to
    // this month, never "no month at all".
    leaveFromBox();
    leaveToBox();
    m_reportClass = chosenCategory();
    QHash<QString, int> counts;
    try {
        const BusyScope busy(&m_ctx.db);
        counts = records::SalaryRows(m_ctx.db).reasonCounts(m_ctx.state.CurrentUnitName, m_reportClass,
                                                            m_fromMonth, m_toMonth);
    } catch (const DbError& e) {
        m_ctx.notifier.message(u"系统提示"_s, e.clerkText(), MsgIcon::Critical);
        return;
    }
    for (int i = 0; i < 18; ++i)
        m_counts[i]->setText(QString::number(counts.value(PrintReasonTexts().at(i))));
}

void FrmPrint::tickRule(int box) {
    // The rule goes by the count label's text, which is empty until the first query.
    if (!CountAllowsTick(m_counts[box]->text())) m_reasons[box]->setChecked(false);
}

void FrmPrint::kindPicked(int index) {
    // The index is range-checked, so -1 or an index past the list counts as not the detail kind.
    const bool detail =
        index >= 0 && index < ReportKindTexts().size() && ReportKindTexts().at(index) == u"单位明细表"_s;
    m_perPageLabel->setVisible(detail);
    m_perPage->setVisible(detail);
    // Picking the detail kind again always resets the lines per page to the first entry.
    if (detail) m_perPage->setCurrentIndex(0);
}

void FrmPrint::openCategories() {
    FrmRsdl window(m_ctx, this);
    runModal(window);
}

QStringList FrmPrint::tickedReasons() const {
    QStringList reasons;
    for (int i = 0; i < 18; ++i)
        if (m_reasons[i]->isChecked()) reasons << PrintReasonTexts().at(i);
    return reasons;
}

void FrmPrint::print() {
    // The check runs before the direct-print choice, so without an output or printer not even a
    // preview opens.
    if (!m_ctx.forms || !m_ctx.forms->hasPrinter()) {
        m_ctx.notifier.notice(u"您的电脑中没有安装打印机,不能打印！"_s);
        return;
    }
    leaveFromBox();
    leaveToBox();
    PrintReport();
}

void FrmPrint::PrintReport() {
    m_reportClass = chosenCategory();
    // A typed kind that names no form that exists keeps the form printed last.
    const QString typed = m_kind->currentText().trimmed();
    // ReportKeyFor gets the current key as its last argument. A typed text that is not available
    // leaves the key unchanged.
    if (ReportKindAvailable(typed)) m_reportKey = ReportKeyFor(typed, m_paySystem, m_reportKey);
    // Each key pairs one routine with Organ or Institution; a key that matches none prints
    // nothing.
    if (m_reportKey == u"jgdb"_s)
        printIndividualReport(PageKind::Organ);
    else if (m_reportKey == u"sydb"_s)
        printIndividualReport(PageKind::Institution);
    else if (m_reportKey == u"jgmx"_s)
        printUnitDetail(PageKind::Organ);
    else if (m_reportKey == u"symx"_s)
        printUnitDetail(PageKind::Institution);
    else if (m_reportKey == u"jgsh"_s)
        printReviewSheet(PageKind::Organ);
    else if (m_reportKey == u"sysh"_s)
        printReviewSheet(PageKind::Institution);
    else if (m_reportKey == u"jgyg"_s)
        printHistory(PageKind::Organ);
    else if (m_reportKey == u"syyg"_s)
        printHistory(PageKind::Institution);
}

QString FrmPrint::printName() const {
    // The job name is the unit name followed by the kind text, with nothing between them.
    return m_ctx.state.CurrentUnitName + m_kind->currentText().trimmed();
}

// fill fills the form for index i and returns false to skip it. A FormError or DbError shows its
// message and ends the loop; forms already sent stay sent.
void FrmPrint::printForms(int count, const std::function<bool(int, Form&)>& fill) {
    const bool direct = m_direct->isChecked();
    // Printed directly, the sheets are one long command; previewed, each sheet is filled under
    // the wait cursor and then shown for the clerk to look at.
    std::optional<PrintCommand> command;
    if (direct) {
        command.emplace(m_ctx, printName(), m_progress);
        // The bar runs from 0 to count and is advanced after each fill, skipped ones included, so
        // it reaches the end.
        command->progress().setRange(count);
    }
    for (int i = 0; i < count; ++i) {
        Form sheet;
        try {
            std::optional<BusyScope> filling;
            // The wait cursor covers only filling, and ends with the try block before the preview
            // opens.
            if (!direct) filling.emplace(&m_ctx.db);
            const bool filled = fill(i, sheet);
            if (command) command->progress().setValue(i + 1);
            if (!filled) continue;
        } catch (const FormError& e) {
            m_ctx.notifier.message(u"系统提示"_s, e.text(), MsgIcon::Warning);
            return;
        } catch (const DbError& e) {
            m_ctx.notifier.message(u"系统提示"_s, e.clerkText(), MsgIcon::Critical);
            return;
        }
        if (!direct) {
            // Each previewed form goes to the form output in turn; the loop continues only when
            // preview returns.
            m_ctx.forms->preview(sheet);
            continue;
        }
        QString error;
        // A send failure stops the remaining forms. The stop is reported only when the clerk did
        // not cancel.
        if (!command->send(sheet, &error)) {
            if (!command->cancelled()) command->tellStopped(error);
            return;
        }
    }
}

void FrmPrint::printUnitDetail(PageKind kind) {
    const int perPage = DetailLinesPerPage(m_perPage->currentText());
    UnitDetailList list(m_ctx.db, QDir(m_ctx.folder).filePath(u"cel"_s), kind);
    const QStringList reasons = tickedReasons();
    // One form per ticked reason, in box order; with nothing ticked the loop runs zero times and
    // nothing is shown.
    printForms(int(reasons.size()), [&](int i, Form& sheet) {
        return list.fill(sheet, m_ctx.state.CurrentUnitCode, m_ctx.state.CurrentUnitName, reasons[i],
                         m_fromMonth, m_toMonth, m_reportClass, perPage);
    });
}

void FrmPrint::printReviewSheet(PageKind kind) {
    ReviewSheet review(m_ctx.db, QDir(m_ctx.folder).filePath(u"cel"_s), kind);
    const QStringList reasons = tickedReasons();
    // Read once, so every review sheet in a run carries the same date.
    const QDate today = m_ctx.clock.today();
    printForms(int(reasons.size()), [&](int i, Form& sheet) {
        return review.fill(sheet, m_ctx.state.CurrentUnitCode, m_ctx.state.CurrentUnitName, reasons[i],
                           m_fromMonth, m_toMonth, m_reportClass, today);
    });
}

void FrmPrint::printHistory(PageKind kind) {
    // The whole history of every person: the reasons, months and category do not apply.
    HistoryTable table(m_ctx.db, QDir(m_ctx.folder).filePath(u"cel"_s), kind);
    std::vector<HistoryPerson> persons;
    try {
        persons = table.persons(m_ctx.state.CurrentUnitCode);
    } catch (const DbError& e) {
        m_ctx.notifier.message(u"系统提示"_s, e.clerkText(), MsgIcon::Critical);
        return;
    }
    // One form per person; fill here never skips, as the callback always returns true.
    printForms(int(persons.size()), [&](int i, Form& sheet) {
        table.fill(sheet, persons[size_t(i)], m_ctx.state.CurrentUnitName);
        return true;
    });
}

void FrmPrint::printIndividualReport(PageKind kind) {
    const QStringList reasons = tickedReasons();
    // Of the four routines, only this one reports an empty reason list.
    if (reasons.isEmpty()) {
        m_ctx.notifier.message(u"提示信息 "_s, u"请选择打印的记录！"_s, MsgIcon::Warning);
        return;
    }
    // Previewed, the reports open in the PrintList dialog instead of going through printForms.
    if (!m_direct->isChecked()) {
        PrintList list(m_ctx, kind, reasons, m_fromMonth, m_toMonth, this);
        runModal(list);
        return;
    }
    IndividualReport report(m_ctx.db, QDir(m_ctx.folder).filePath(u"cel"_s), kind);
    PrintCommand command(m_ctx, printName(), m_progress);
    PrintRun run;
    try {
        // Each filled form goes straight to the command, and the command's progress bar is handed
        // over to be advanced.
        run = PrintIndividualReports(
            report, m_ctx.state.CurrentUnitCode, m_ctx.state.CurrentUnitName, reasons, m_fromMonth, m_toMonth,
            m_ctx.clock.today(), [&](const Form& s, QString* error) { return command.send(s, error); },
            &command.progress());
    } catch (const FormError& e) {
        m_ctx.notifier.message(u"系统提示"_s, e.text(), MsgIcon::Warning);
        return;
    } catch (const DbError& e) {
        m_ctx.notifier.message(u"系统提示"_s, e.clerkText(), MsgIcon::Critical);
        return;
    }
    // A failed run is reported unless the clerk cancelled the command.
    if (run.failed && !command.cancelled()) command.tellStopped(run.error);
}

} // namespace kav
