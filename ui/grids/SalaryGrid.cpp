#include "SalaryGrid.h"

#include "CareerGrid.h"
#include "RecordHelpers.h"
#include "Values.h"

namespace kav {

namespace {
enum Col { Reason = 1, Month = 2, FirstAmount = 9, LastAddend = 17, Total = 18, Raise = 19 };
}

SalaryGrid::SalaryGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent)
    : PersonRecordGrid(db, state, notifier, QString(), parent) {
    auto locked = [](const char* header, ColumnKind kind = ColumnKind::Text,
                     Qt::Alignment align = Qt::AlignCenter) {
        GridColumn c{QString::fromUtf8(header), kind};
        c.locked = true;
        c.alignment = align;
        return c;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    GridColumn reason = locked("变化原因", ColumnKind::List);
    reason.items = CareerGrid::Reasons();
    GridColumn category = locked("职务类别", ColumnKind::List);
    category.items = CareerGrid::Categories();
    setColumns({reason, locked("执行年月", ColumnKind::Month), category, locked("职务"),
                locked("非 领导", ColumnKind::Check), locked("特殊岗位"), locked("级别"), locked("档次"),
                locked("职务(岗位)工资", ColumnKind::Text, right), locked("级别(薪级)工资", ColumnKind::Text, right),
                locked("教护10%", ColumnKind::Text, right), locked("津贴补贴", ColumnKind::Text, right),
                locked("房贴", ColumnKind::Text, right), locked("特殊津贴1", ColumnKind::Text, right),
                locked("特殊津贴2", ColumnKind::Text, right), locked("特殊津贴3", ColumnKind::Text, right),
                locked("边远津贴", ColumnKind::Text, right), locked("合计", ColumnKind::Text, right),
                locked("月增资", ColumnKind::Text, right)},
               2);
    setEditingPattern(false);
    setDrawsPencil(true);
    QList<double> setup = {0, 75, 65, 60, 60, 45, 50, 35, 40};
    for (int c = 9; c <= 19; ++c) setup << 60;
    QList<double> resize = setup;
    resize[3] = resize[4] = 70;
    resize[17] = resize[18] = resize[19] = 80;
    setWidths({1165, 15.59, setup, 18}, {1165, 15.59, resize, 18});
    setRows({});
}

QList<GridRow> SalaryGrid::queryRows() {
    QList<GridRow> rows;
    const RecordSet rs = SalaryRowsInOrder(db(), personKey());
    rows.reserve(rs.size());
    for (const Row& r : rs) {
        auto t = [&r](const char* col) { return r.text(QString::fromUtf8(col)).trimmed(); };
        auto money = [&r](const char* col) { return FormatAmount(r.value(QString::fromUtf8(col))); };
        rows.append({{t("变化原因"), t("执行年月"), t("职务类别"), t("职务"), CheckText(t("非领导")),
                      SpecialPostShown(t("特殊岗位")), t("级别"), t("档次"), t("岗位工资"), t("薪级工资"), money("教护"),
                      t("津贴补贴"), money("房贴"), money("特殊津贴1"), t("特殊津贴2"), t("特殊津贴3"), t("边远津贴"),
                      money("合计"), money("月增资")}});
    }
    return rows;
}

QString SalaryGrid::deleteQuestion(int) const { return QStringLiteral("您确认删除该条工资变动记录吗?"); }

void SalaryGrid::deleteRecord(int row) {
    // The record is named by the reason and month the row was loaded with.
    Transaction t(db());
    db().exec(QStringLiteral("delete from gzbd where 序号=? and trim(执行年月)=? and trim(变化原因)=?"),
              {personKey(), storedText(row, Month), storedText(row, Reason)});
    SyncSalarySummary(db(), personKey());
    RefreshPromotionYears(db(), personKey());
    t.commit();
}

void SalaryGrid::reloadAfterDelete() {
    PersonRecordGrid::reloadAfterDelete();
    emit summaryChanged(personKey());
}

void SalaryGrid::cellLeft(int row, int column) {
    // Passing through the amounts of the current salary tidies them and adds them up again on
    // screen; nothing is stored.
    if (row != rowCount() - 1 || column < FirstAmount || column > LastAddend || isKeyEmpty(row)) return;
    const Amount v = Val(text(row, column));
    setText(row, column, v.isZero() ? QString() : v.toPlain());
    Amount total;
    for (int c = FirstAmount; c <= LastAddend; ++c) total += Val(text(row, c));
    setText(row, Total, total.toPlain());
    if (row == 0) {
        setText(row, Raise, Val(text(row, Total)).toPlain());
    } else {
        const Amount d = total - Val(text(row - 1, Total));
        setText(row, Raise, d.isWhole() ? QString::number(d.wholePart()) : d.toFixed2());
    }
}

} // namespace kav
