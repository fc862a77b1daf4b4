/*
 * Shows a person's salary history as a grid of nineteen locked columns, read through a
 * SalarySource. Two width lists set the column widths, one at set-up and one after a resize.
 * Leaving an amount cell of the last row tidies that amount and works out the row's total and
 * monthly raise on screen only. A delete reloads the rows and then emits summaryChanged for the
 * person.
 */
#include "SalaryGrid.h"

#include "ColumnLayout.h"

#include "GridTexts.h"
#include "Vocabulary.h"

namespace kav {

namespace {
using Col = gridlogic::SalarySource::Col;
}

SalaryGrid::SalaryGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent)
    : PersonRecordGrid(std::make_unique<gridlogic::SalarySource>(db, state), notifier, QString(), parent) {
    // Every column is locked; only right-aligned columns get the amount sample.
    auto locked = [](const char* header, ColumnKind kind = ColumnKind::Text,
                     Qt::Alignment align = Qt::AlignCenter) {
        GridColumn c{QString::fromUtf8(header), kind};
        c.locked = true;
        c.alignment = align;
        // The amounts keep one width from person to person.
        if (align & Qt::AlignRight) c.samples = {samples::Amount};
        return c;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    GridColumn reason = locked("变化原因", ColumnKind::List);
    reason.items = vocab::CareerReasonTexts();
    GridColumn category = locked("职务类别", ColumnKind::List);
    category.items = vocab::StaffCategoryTexts();
    GridColumn post = locked("职务");
    post.samples = {samples::Post};
    setColumns({reason, locked("执行年月", ColumnKind::Month), category, post,
                locked("非 领导", ColumnKind::Check), locked("特殊岗位"), locked("级别"), locked("档次"),
                locked("职务(岗位)工资", ColumnKind::Text, right),
                locked("级别(薪级)工资", ColumnKind::Text, right), locked("教护10%", ColumnKind::Text, right),
                locked("津贴补贴", ColumnKind::Text, right), locked("房贴", ColumnKind::Text, right),
                locked("特殊津贴1", ColumnKind::Text, right), locked("特殊津贴2", ColumnKind::Text, right),
                locked("特殊津贴3", ColumnKind::Text, right), locked("边远津贴", ColumnKind::Text, right),
                locked("合计", ColumnKind::Text, right), locked("月增资", ColumnKind::Text, right)},
               2);
    setEditingPattern(false);
    setDrawsPencil(true);
    // Twenty entries: nine here, then eleven of 60 for entries 9 to 19.
    QList<double> setup = {0, 75, 65, 60, 60, 45, 50, 35, 40};
    for (int c = 9; c <= 19; ++c)
        setup << 60;
    // After a resize, entries 3 and 4 widen from 60 to 70 and the last three from 60 to 80.
    QList<double> resize = setup;
    resize[3] = resize[4] = 70;
    resize[17] = resize[18] = resize[19] = 80;
    setWidths({1165, 15.59, setup, 18}, {1165, 15.59, resize, 18});
    setRows({});
}

QString SalaryGrid::deleteQuestion(int) const {
    return QStringLiteral("您确认删除该条工资变动记录吗?");
}

void SalaryGrid::reloadAfterDelete() {
    PersonRecordGrid::reloadAfterDelete();
    // Emitted only after the rows are read again, so the signal follows the reload.
    emit summaryChanged(personKey());
}

void SalaryGrid::cellLeft(int row, int column) {
    // Passing through the amounts of the current salary tidies them and adds them up again on
    // screen; nothing is stored.
    if (row != rowCount() - 1 || column < Col::FirstAmount || column > Col::LastAddend || isKeyEmpty(row))
        return;
    // The amount is tidied before the sum, so the total is made from tidied texts.
    setText(row, column, gridlogic::TidyAmount(text(row, column)));
    QStringList addends;
    for (int c = Col::FirstAmount; c <= Col::LastAddend; ++c)
        addends << text(row, c);
    // The row above's total goes to SumSalaryLine with the addends; the first row passes null
    // instead.
    const QString previous = row > 0 ? text(row - 1, Col::Total) : QString();
    const gridlogic::SalaryLineTotals sums = gridlogic::SumSalaryLine(addends, row > 0 ? &previous : nullptr);
    setText(row, Col::Total, sums.total);
    setText(row, Col::Raise, sums.raise);
}

} // namespace kav
