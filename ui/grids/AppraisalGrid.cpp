#include "AppraisalGrid.h"

#include "GridTexts.h"
#include "Vocabulary.h"

namespace kav {

namespace {
using Col = gridlogic::AppraisalSource::Col;
}

AppraisalGrid::AppraisalGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent)
    : PersonRecordGrid(std::make_unique<gridlogic::AppraisalSource>(db, state), notifier,
                       QStringLiteral("请选择要添加年度考核的人员！"), parent) {
    GridColumn year{QStringLiteral("考核年度"), ColumnKind::Year};
    year.newRowOnly = true;
    GridColumn result{QStringLiteral("考核结果"), ColumnKind::List};
    result.items = vocab::AppraisalResultTexts();
    setColumns({year, result}, 1);
    setWidths({250, 22.56, {0, 100, 150}, 0}, {250, 22.56, {0, 100, 150}, 0});
    setToolTip(QStringLiteral("默认为称职或合格"));
    setRows({});
}

QString AppraisalGrid::deleteQuestion(int) const {
    return QStringLiteral("您确认删除该条考核记录吗?");
}

void AppraisalGrid::cellLeft(int row, int column) {
    // Two-digit years are completed in the new row at the end of the list, the only row whose
    // year can be typed.
    if (column != Col::Year || row != rowCount() - 1 || mark(row) != RowMark::New) return;
    setText(row, Col::Year, gridlogic::ExpandYear(text(row, Col::Year)));
}

} // namespace kav
