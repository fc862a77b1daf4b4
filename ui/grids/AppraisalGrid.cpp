#include "AppraisalGrid.h"

#include "SqlBuild.h"
#include "Values.h"

namespace kav {

namespace {
enum Col { Year = 1, Result = 2 };
}

const QStringList& AppraisalGrid::Results() {
    static const QStringList list = {"优秀", "不称职", "不合格", "基本称职", "基本合格", "不定等次", "称职", "合格"};
    return list;
}

QString AppraisalGrid::ExpandYear(const QString& typed) {
    const Amount v = Val(typed);
    const Amount v30 = Amount::fromInt(30), v100 = Amount::fromInt(100), v1930 = Amount::fromInt(1930);
    const qint64 whole = v.rounded(0, Rounding::HalfUp).wholePart();
    if (v < v30) return QStringLiteral("2%1").arg(whole, 3, 10, QLatin1Char('0'));
    if (v > v30 && v < v100) return QStringLiteral("19%1").arg(whole, 2, 10, QLatin1Char('0'));
    if (v > v100 && v < v1930) return QString();
    return v.toPlain();
}

AppraisalGrid::AppraisalGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent)
    : PersonRecordGrid(db, state, notifier, QStringLiteral("请选择要添加年度考核的人员！"), parent) {
    GridColumn year{QStringLiteral("考核年度"), ColumnKind::Year};
    year.newRowOnly = true;
    GridColumn result{QStringLiteral("考核结果"), ColumnKind::List};
    result.items = Results();
    setColumns({year, result}, 1);
    setWidths({250, 22.56, {0, 100, 150}, 0}, {250, 22.56, {0, 100, 150}, 0});
    setToolTip(QStringLiteral("默认为称职或合格"));
    setRows({});
}

QList<GridRow> AppraisalGrid::queryRows() {
    QList<GridRow> rows;
    const RecordSet rs =
        db().query(QStringLiteral("select 考核年度, 考核结果 from khb where 序号=? order by 考核年度"), {personKey()});
    rows.reserve(rs.size());
    for (const Row& r : rs) rows.append({{r.text("考核年度").trimmed(), r.text("考核结果").trimmed()}});
    return rows;
}

bool AppraisalGrid::checkRow(int row) {
    return newKeyIsFree(row, Year, QStringLiteral("khb"), QStringLiteral("考核年度"));
}

void AppraisalGrid::storeRow(int row, RowMark mark) {
    if (mark == RowMark::Edited) {
        // The year of a stored appraisal is its key and is not rewritten here.
        db().exec(QStringLiteral("update khb set 考核结果=? where trim(考核年度)=? and 序号=?"),
                  {text(row, Result).trimmed(), storedText(row, Year).trimmed(), personKey()});
        return;
    }
    const auto [unitCode, unitName] = personUnit();
    db().exec(BuildInsertSql(QStringLiteral("khb"), QStringLiteral("序号,考核年度,考核结果,所属单位,单位编号"),
                             {personKey(), text(row, Year).trimmed(), text(row, Result).trimmed(), unitName, unitCode}));
}

QString AppraisalGrid::deleteQuestion(int) const { return QStringLiteral("您确认删除该条考核记录吗?"); }

void AppraisalGrid::deleteRecord(int row) {
    const QString stored = storedText(row, Year).trimmed();
    if (mark(row) == RowMark::New || stored.isEmpty()) return;
    db().exec(QStringLiteral("delete from khb where 序号=? and trim(考核年度)=?"), {personKey(), stored});
}

void AppraisalGrid::cellLeft(int row, int column) {
    // Two-digit years are completed in the new row at the end of the list, the only row whose
    // year can be typed.
    if (column != Year || row != rowCount() - 1 || mark(row) != RowMark::New) return;
    setText(row, Year, ExpandYear(text(row, Year)));
}

} // namespace kav
