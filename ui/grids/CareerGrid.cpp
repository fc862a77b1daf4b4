#include "CareerGrid.h"

#include "GridTexts.h"
#include "Vocabulary.h"

namespace kav {

namespace {
using Col = gridlogic::CareerSource::Col;

QStringList postsOf(const QString& category) {
    return vocab::PostsOf(vocab::ParseStaffCategoryTrimmed(category));
}
} // namespace

CareerGrid::CareerGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent)
    : PersonRecordGrid(std::make_unique<gridlogic::CareerSource>(db, state), notifier,
                       QStringLiteral("请选择要添加简历的人员！"), parent),
      m_posts(vocab::CivilServantPosts()) {
    GridColumn month{QStringLiteral("变化年月"), ColumnKind::Month};
    month.newRowOnly = true;
    GridColumn reason{QStringLiteral("变化原因"), ColumnKind::List};
    reason.items = vocab::CareerReasonTexts();
    GridColumn category{QStringLiteral("职务类别"), ColumnKind::List};
    category.items = vocab::StaffCategoryTexts();
    GridColumn post{QStringLiteral("职务"), ColumnKind::List};
    post.items = vocab::CivilServantPosts();
    GridColumn level{QStringLiteral("岗位等级"), ColumnKind::Text};
    GridColumn nonLeading{QStringLiteral("非领导"), ColumnKind::Check};
    GridColumn special{QStringLiteral("特殊岗位"), ColumnKind::List};
    special.items = vocab::SpecialPostTexts();
    GridColumn rowId{QStringLiteral("rowid")};
    rowId.hidden = true;
    rowId.locked = true;
    setColumns({month, reason, category, post, level, nonLeading, special, rowId}, 2);
    // A resize leaves the width of 特殊岗位 as the set-up made it.
    setWidths({340, 16.58, {0, 60, 70, 60, 60, 30, 30, 30}, 0},
              {340, 16.58, {0, 60, 70, 60, 60, 30, 30, -1}, 0});
    setToolTip(QStringLiteral("没有变化年月的简历视为无效"));
    setRows({});
}

void CareerGrid::prepareNewRow(int row) {
    setText(row, Col::NonLeading, QStringLiteral("0"));
}

QString CareerGrid::deleteQuestion(int) const {
    return QStringLiteral("您确认删除该条简历记录吗?");
}

bool CareerGrid::holdsRecord(int row) const {
    // A stored event without a month is still a record, and deleting it is how it goes.
    const RowMark m = mark(row);
    if (m == RowMark::Loaded || m == RowMark::Edited) return true;
    return PersonRecordGrid::holdsRecord(row);
}

void CareerGrid::cellLeft(int row, int column) {
    // Typing that is no month stays as typed, for the row check to refuse.
    if (column != Col::Month || mark(row) != RowMark::New) return;
    const QString t = text(row, Col::Month);
    if (t == storedText(row, Col::Month)) return;
    setText(row, Col::Month, gridlogic::TypedMonth(t));
}

void CareerGrid::listChosen(int row, int column) {
    if (column != Col::Category) return;
    const QStringList posts = postsOf(text(row, Col::Category));
    if (!posts.isEmpty()) m_posts = posts;
}

QStringList CareerGrid::listItems(int row, int column) const {
    if (column != Col::Post) return PersonRecordGrid::listItems(row, column);
    // Each row offers the posts of its own category.
    const QStringList own = postsOf(text(row, Col::Category));
    return own.isEmpty() ? m_posts : own;
}

} // namespace kav
