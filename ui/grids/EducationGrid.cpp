#include "EducationGrid.h"

#include "GridTexts.h"
#include "Vocabulary.h"

namespace kav {

namespace {
using Col = gridlogic::EducationSource::Col;
}

EducationGrid::EducationGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent)
    : PersonRecordGrid(std::make_unique<gridlogic::EducationSource>(db, state), notifier,
                       QStringLiteral("请选择要添加学历的人员！"), parent) {
    GridColumn month{QStringLiteral("毕业年月"), ColumnKind::Month};
    month.newRowOnly = true;
    GridColumn level{QStringLiteral("学历"), ColumnKind::List};
    level.items = vocab::EducationLevelTexts();
    GridColumn years{QStringLiteral("学制"), ColumnKind::Text};
    GridColumn counts{QStringLiteral("套改学年"), ColumnKind::Check};
    setColumns({month, level, years, counts}, 1);
    setDrawsPencil(true);
    // The marker column is just wide enough for the pencil of the active row.
    setWidths({320, 17.6, {0, 80, 100, 80, 60}, 18}, {320, 17.6, {0, 80, 100, 75, 60}, 18});
    setToolTip(QStringLiteral("可输入多学历,不输则以最低学历初中以下参与计算"));
    setRows({});
}

void EducationGrid::prepareNewRow(int row) {
    setText(row, Col::Counts, QStringLiteral("0"));
}

QString EducationGrid::deleteQuestion(int) const {
    return QStringLiteral("您确认删除该条学历记录吗?");
}

void EducationGrid::cellLeft(int row, int column) {
    // Only a month the clerk typed into a new row is rewritten; stored months stay as stored.
    if (column != Col::Month || mark(row) != RowMark::New) return;
    const QString t = text(row, Col::Month);
    if (t == storedText(row, Col::Month)) return;
    setText(row, Col::Month, gridlogic::TypedMonth(t));
}

} // namespace kav
