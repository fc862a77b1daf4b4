#include "EducationGrid.h"

#include "SqlBuild.h"
#include "Values.h"

namespace kav {

namespace {
enum Col { Month = 1, Level = 2, Years = 3, Counts = 4 };
}

const QStringList& EducationGrid::Levels() {
    static const QStringList list = {"初中",   "高中",     "中专", "专科", "本科",
                                     "双学士", "研究生班", "硕士", "博士"};
    return list;
}

EducationGrid::EducationGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent)
    : PersonRecordGrid(db, state, notifier, QStringLiteral("请选择要添加学历的人员！"), parent) {
    GridColumn month{QStringLiteral("毕业年月"), ColumnKind::Month};
    month.newRowOnly = true;
    GridColumn level{QStringLiteral("学历"), ColumnKind::List};
    level.items = Levels();
    GridColumn years{QStringLiteral("学制"), ColumnKind::Text};
    GridColumn counts{QStringLiteral("套改学年"), ColumnKind::Check};
    setColumns({month, level, years, counts}, 1);
    setDrawsPencil(true);
    // The marker column is just wide enough for the pencil of the active row.
    setWidths({320, 17.6, {0, 80, 100, 80, 60}, 18}, {320, 17.6, {0, 80, 100, 75, 60}, 18});
    setToolTip(QStringLiteral("可输入多学历,不输则以最低学历初中以下参与计算"));
    setRows({});
}

QList<GridRow> EducationGrid::queryRows() {
    QList<GridRow> rows;
    const RecordSet rs = db().query(
        QStringLiteral("select 毕业年月, 学历, 学制, 套改学年 from xlb where 序号=? order by 毕业年月"),
        {personKey()});
    rows.reserve(rs.size());
    for (const Row& r : rs)
        rows.append({{r.text("毕业年月").trimmed(), r.text("学历").trimmed(), r.text("学制").trimmed(),
                      CheckText(r.text("套改学年"))}});
    return rows;
}

bool EducationGrid::checkRow(int row) {
    const QString month = text(row, Month).trimmed();
    if (mark(row) == RowMark::New && !month.isEmpty() && NormalizeYearMonth(month) != month) {
        notifier().message(QString(), QStringLiteral("毕业年月输入错误，请重新输入！"), MsgIcon::Warning);
        return false;
    }
    return newKeyIsFree(row, Month, QStringLiteral("xlb"), QStringLiteral("毕业年月"));
}

void EducationGrid::storeRow(int row, RowMark mark) {
    const QVariantList values = {text(row, Month).trimmed(), text(row, Level).trimmed(),
                                 text(row, Years).trimmed(), YesNo(text(row, Counts))};
    if (mark == RowMark::Edited) {
        db().exec(BuildUpdateSql(QStringLiteral("xlb"), QStringLiteral("trim(毕业年月)=? and 序号=?"),
                                 {storedText(row, Month).trimmed(), personKey()},
                                 QStringLiteral("毕业年月,学历,学制,套改学年"), values));
        return;
    }
    const auto [unitCode, unitName] = personUnit();
    db().exec(BuildInsertSql(QStringLiteral("xlb"),
                             QStringLiteral("序号,毕业年月,学历,学制,套改学年,所属单位,单位编号"),
                             QVariantList{personKey()} + values + QVariantList{unitName, unitCode}));
}

void EducationGrid::prepareNewRow(int row) {
    setText(row, Counts, QStringLiteral("0"));
}

QString EducationGrid::deleteQuestion(int) const {
    return QStringLiteral("您确认删除该条学历记录吗?");
}

void EducationGrid::deleteRecord(int row) {
    // The record is named by the month it was stored under; a row never stored has none.
    const QString stored = storedText(row, Month).trimmed();
    if (mark(row) == RowMark::New || stored.isEmpty()) return;
    db().exec(QStringLiteral("delete from xlb where 序号=? and trim(毕业年月)=?"), {personKey(), stored});
}

void EducationGrid::cellLeft(int row, int column) {
    // Only a month the clerk typed into a new row is rewritten; stored months stay as stored.
    // Typing that is no month stays as typed, for the row check to refuse.
    if (column != Month || mark(row) != RowMark::New) return;
    const QString t = text(row, Month);
    if (t == storedText(row, Month)) return;
    const QString month = NormalizeYearMonth(t);
    if (!month.isEmpty() || t.trimmed().isEmpty()) setText(row, Month, month);
}

} // namespace kav
