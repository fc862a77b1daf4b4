#include "CareerGrid.h"

#include "SqlBuild.h"
#include "Values.h"

namespace kav {

namespace {
// RowId, never shown, names a stored event that has no month to be named by.
enum Col { Month = 1, Reason = 2, Category = 3, Post = 4, Level = 5, NonLeading = 6, Special = 7, RowId = 8 };

// A month as the clerk typed it or as stored: a month text when it is already in form.
bool isMonth(const QString& text) {
    const QString t = text.trimmed();
    return !t.isEmpty() && NormalizeYearMonth(t) == t;
}

const QStringList& civilServantPosts() {
    static const QStringList list = {"办事员",   "科员",     "副乡科级", "乡科级",   "副县处级", "县处级",
                                     "副厅局级", "厅局级",   "副省部级", "省部级",   "三级警员", "二级警员",
                                     "一级警员", "四级警长", "三级警长", "二级警长", "一级警长"};
    return list;
}
} // namespace

const QStringList& CareerGrid::Reasons() {
    static const QStringList list = {"新参加工作", "职务变动", "转正定级", "聘用岗位",
                                     "拘役、缓刑", "劳动教养", "降级降职", "撤职",
                                     "留用察看",   "奖励",     "浮转固"};
    return list;
}

const QStringList& CareerGrid::Categories() {
    static const QStringList list = {"公务员",   "机关技工", "机关普工", "事业管理",
                                     "事业专技", "事业技工", "事业普工"};
    return list;
}

const QStringList& CareerGrid::SpecialPosts() {
    static const QStringList list = {"否", "教护", "特教", "农林水"};
    return list;
}

QStringList CareerGrid::PostsOf(const QString& category) {
    const QString c = category.trimmed();
    if (c == QStringLiteral("公务员")) return civilServantPosts();
    if (c == QStringLiteral("事业管理")) return civilServantPosts().mid(0, 10);
    if (c == QStringLiteral("机关技工") || c == QStringLiteral("事业技工"))
        return {"初级工", "中级工", "高级工", "技师", "高级技师"};
    if (c == QStringLiteral("事业专技")) return {"员级", "助理级", "中级", "副高级", "正高级"};
    if (c == QStringLiteral("机关普工") || c == QStringLiteral("事业普工")) return {"普工"};
    return {};
}

CareerGrid::CareerGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent)
    : PersonRecordGrid(db, state, notifier, QStringLiteral("请选择要添加简历的人员！"), parent),
      m_posts(civilServantPosts()) {
    GridColumn month{QStringLiteral("变化年月"), ColumnKind::Month};
    month.newRowOnly = true;
    GridColumn reason{QStringLiteral("变化原因"), ColumnKind::List};
    reason.items = Reasons();
    GridColumn category{QStringLiteral("职务类别"), ColumnKind::List};
    category.items = Categories();
    GridColumn post{QStringLiteral("职务"), ColumnKind::List};
    post.items = civilServantPosts();
    GridColumn level{QStringLiteral("岗位等级"), ColumnKind::Text};
    GridColumn nonLeading{QStringLiteral("非领导"), ColumnKind::Check};
    GridColumn special{QStringLiteral("特殊岗位"), ColumnKind::List};
    special.items = SpecialPosts();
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

QList<GridRow> CareerGrid::queryRows() {
    QList<GridRow> rows;
    const RecordSet rs =
        db().query(QStringLiteral("select 变化年月, 变化原因, 职务类别, 职务, 岗位等级, 非领导, 特殊岗位, "
                                  "rowid as 行号 from jlb where 序号=? order by 变化年月"),
                   {personKey()});
    rows.reserve(rs.size());
    for (const Row& r : rs)
        rows.append({{r.text("变化年月").trimmed(), r.text("变化原因").trimmed(),
                      r.text("职务类别").trimmed(), r.text("职务").trimmed(), r.text("岗位等级").trimmed(),
                      CheckText(r.text("非领导")), SpecialPostShown(r.text("特殊岗位")), r.text("行号")}});
    return rows;
}

bool CareerGrid::checkRow(int row) {
    if (row < 0) return false;
    if (text(row, Category).trimmed().isEmpty()) {
        notifier().message(QString(), QStringLiteral("职务类别不能为空，请重新输入！"), MsgIcon::Warning);
        return false;
    }
    auto refuse = [this](const char* message) {
        notifier().message(QString(), QString::fromUtf8(message), MsgIcon::Warning);
        return false;
    };
    // An event without a month is never computed: a new one is not stored, and an edit of a
    // stored one is refused (it can be deleted).
    if (mark(row) == RowMark::New) {
        const QString month = text(row, Month).trimmed();
        if (month.isEmpty()) return refuse("变化年月不能为空，请重新输入！");
        if (!isMonth(month)) return refuse("变化年月输入错误，请重新输入！");
    } else if (mark(row) == RowMark::Edited && !isMonth(storedText(row, Month))) {
        return refuse("没有有效变化年月的简历无效，请删除后重新输入！");
    }
    return newKeyIsFree(row, Month, QStringLiteral("jlb"), QStringLiteral("变化年月"));
}

void CareerGrid::storeRow(int row, RowMark mark) {
    const QString month = text(row, Month).trimmed();
    const QString reason = text(row, Reason).trimmed();
    const QString category = text(row, Category).trimmed();
    const QVariantList values = {reason,
                                 category,
                                 text(row, Post).trimmed(),
                                 text(row, Level).trimmed(),
                                 YesNo(text(row, NonLeading)),
                                 text(row, Special).trimmed()};
    Transaction t(db());
    if (mark == RowMark::Edited) {
        // The month and the processed flag stay: editing an event does not queue it again.
        db().exec(BuildUpdateSql(QStringLiteral("jlb"), QStringLiteral("trim(变化年月)=? and 序号=?"),
                                 {storedText(row, Month).trimmed(), personKey()},
                                 QStringLiteral("变化原因,职务类别,职务,岗位等级,非领导,特殊岗位"), values));
    } else {
        const auto [unitCode, unitName] = personUnit();
        db().exec(BuildInsertSql(
            QStringLiteral("jlb"),
            QStringLiteral("序号,变化年月,变化原因,职务类别,职务,岗位等级,非领导,特殊岗位,单位编号,"
                           "所属单位,处理"),
            QVariantList{personKey(), month} + values +
                QVariantList{unitCode, unitName, QStringLiteral("否")}));
        if (reason == QStringLiteral("新参加工作"))
            db().exec(QStringLiteral("update dab set 工作时间=? where 序号=?"), {month, personKey()});
    }
    db().exec(QStringLiteral("update dab set 职务类别=? where 序号=?"), {category, personKey()});
    t.commit();
}

void CareerGrid::prepareNewRow(int row) {
    setText(row, NonLeading, QStringLiteral("0"));
}

QString CareerGrid::deleteQuestion(int) const {
    return QStringLiteral("您确认删除该条简历记录吗?");
}

void CareerGrid::deleteRecord(int row) {
    if (mark(row) == RowMark::New) return;
    const QString stored = storedText(row, Month).trimmed();
    Transaction t(db());
    if (stored.isEmpty())
        db().exec(QStringLiteral("delete from jlb where 序号=? and rowid=?"),
                  {personKey(), storedText(row, RowId)});
    else
        db().exec(QStringLiteral("delete from jlb where 序号=? and trim(变化年月)=?"), {personKey(), stored});
    // The wait for the next step cannot start after the person's last career event.
    const QVariant since =
        db().scalar(QStringLiteral("select 考核年起 from dab where 序号=?"), {personKey()});
    const RecordSet rest =
        db().query(QStringLiteral("select 变化年月 from jlb where 序号=? order by 变化年月"), {personKey()});
    if (rest.isEmpty() || Val(rest.last().text("变化年月").trimmed().left(4)) < Val(since))
        db().exec(QStringLiteral("update dab set 考核年起=? where 序号=?"), {QString(""), personKey()});
    t.commit();
}

bool CareerGrid::holdsRecord(int row) const {
    // A stored event without a month is still a record, and deleting it is how it goes.
    const RowMark m = mark(row);
    if (m == RowMark::Loaded || m == RowMark::Edited) return true;
    return PersonRecordGrid::holdsRecord(row);
}

void CareerGrid::cellLeft(int row, int column) {
    // Typing that is no month stays as typed, for the row check to refuse.
    if (column != Month || mark(row) != RowMark::New) return;
    const QString t = text(row, Month);
    if (t == storedText(row, Month)) return;
    const QString month = NormalizeYearMonth(t);
    if (!month.isEmpty() || t.trimmed().isEmpty()) setText(row, Month, month);
}

void CareerGrid::listChosen(int row, int column) {
    if (column != Category) return;
    const QStringList posts = PostsOf(text(row, Category));
    if (!posts.isEmpty()) m_posts = posts;
}

QStringList CareerGrid::listItems(int row, int column) const {
    if (column != Post) return PersonRecordGrid::listItems(row, column);
    // Each row offers the posts of its own category.
    const QStringList own = PostsOf(text(row, Category));
    return own.isEmpty() ? m_posts : own;
}

} // namespace kav
