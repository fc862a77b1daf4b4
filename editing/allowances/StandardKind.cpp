/*
 * Describes the two fixed kinds of allowance standard. Each is built once on first use in a
 * function-local static and handed out by reference, so every editor and table that keeps the
 * reference shares one object for the program's life. A kind gives the table and columns that
 * StandardTables splices into its SQL as they stand, and whether documents exist. It also gives
 * the ordered post rows a new standard is made of, and the texts the window shows.
 */
#include "StandardKind.h"

namespace kav::allowances {

namespace {

// Appends one post per name under the category, keeping the list's order. That order becomes the
// row order of every new standard, since rows are inserted in it and read back by rowid.
void Add(std::vector<StandardPost>& posts, const QString& category, const QStringList& names) {
    for (const QString& name : names)
        posts.push_back({category, name});
}

} // namespace

const StandardKind& StandardKind::Allowance() {
    static const StandardKind kind = [] {
        StandardKind k;
        k.table = QStringLiteral("jtbt");
        k.monthColumn = QStringLiteral("执行年月");
        k.amountColumn = QStringLiteral("津贴金额");
        k.hasDocuments = true;
        // 19 posts in all for this kind: 11 civil-servant grades, then 6 skilled-worker grades,
        // then 2 general-worker grades.
        Add(k.posts, QStringLiteral("公务员"),
            {QStringLiteral("省部级"), QStringLiteral("副省部级"), QStringLiteral("厅局级"),
             QStringLiteral("副厅局级"), QStringLiteral("县处级"), QStringLiteral("副县处级"),
             QStringLiteral("乡科级"), QStringLiteral("副乡科级"), QStringLiteral("科员"),
             QStringLiteral("办事员"), QStringLiteral("试用期")});
        Add(k.posts, QStringLiteral("机关技工"),
            {QStringLiteral("高级技师"), QStringLiteral("技师"), QStringLiteral("高级工"),
             QStringLiteral("中级工"), QStringLiteral("初级工"), QStringLiteral("学徒期")});
        Add(k.posts, QStringLiteral("机关普工"), {QStringLiteral("普工"), QStringLiteral("熟练期")});
        k.caption = QStringLiteral("津贴标准编辑");
        // Header i names grid column i + 1 (month, category, post, amount), as StandardGrid reads
        // them with headers.value(c - 1).
        k.headers = {QStringLiteral("执行年月"), QStringLiteral("职务类别"), QStringLiteral("职务"),
                     QStringLiteral("津贴补贴标准")};
        k.addCaption = QStringLiteral(" 新增");
        k.deleteCaption = QStringLiteral(" 删除");
        k.emptyOnAdd = QStringLiteral("执行年月或执行文号不能为空！");
        k.existsOnAdd = QStringLiteral("该标准已存在！");
        return k;
    }();
    return kind;
}

const StandardKind& StandardKind::RemoteArea() {
    static const StandardKind kind = [] {
        StandardKind k;
        k.table = QStringLiteral("byjt");
        k.monthColumn = QStringLiteral("执行日期");
        k.amountColumn = QStringLiteral("金额");
        k.hasDocuments = false;
        // Shared by two categories below, so both get the same nine grades in the same order.
        const QStringList cadres = {
            QStringLiteral("厅局级"),   QStringLiteral("副厅局级"), QStringLiteral("县处级"),
            QStringLiteral("副县处级"), QStringLiteral("乡科级"),   QStringLiteral("副乡科级"),
            QStringLiteral("科员"),     QStringLiteral("办事员"),   QStringLiteral("试用期")};
        Add(k.posts, QStringLiteral("公务员"), cadres);
        Add(k.posts, QStringLiteral("机关技工"),
            {QStringLiteral("高级技师"), QStringLiteral("技师"), QStringLiteral("高级工"),
             QStringLiteral("中级工"), QStringLiteral("初级工"), QStringLiteral("学徒期")});
        Add(k.posts, QStringLiteral("机关普工"), {QStringLiteral("普工"), QStringLiteral("熟练期")});
        // 40 posts in all for this kind: 9 + 6 + 2 + 9 + 6 + 6 + 2.
        Add(k.posts, QStringLiteral("事业管理"), cadres);
        Add(k.posts, QStringLiteral("事业专技"),
            {QStringLiteral("正高级"), QStringLiteral("副高级"), QStringLiteral("中级"),
             QStringLiteral("助理级"), QStringLiteral("员级"), QStringLiteral("试用期")});
        Add(k.posts, QStringLiteral("事业技工"),
            {QStringLiteral("高级技师"), QStringLiteral("技师"), QStringLiteral("高级工"),
             QStringLiteral("中级工"), QStringLiteral("初级工"), QStringLiteral("试用期")});
        Add(k.posts, QStringLiteral("事业普工"), {QStringLiteral("普工"), QStringLiteral("试用期")});
        k.caption = QStringLiteral("边远津贴设置");
        k.headers = {QStringLiteral("执行日期"), QStringLiteral("职务类别"), QStringLiteral("职务"),
                     QStringLiteral("补贴标准")};
        k.addCaption = QStringLiteral("新 增");
        k.deleteCaption = QStringLiteral("删 除");
        k.emptyOnAdd = QStringLiteral("请输入执行日期！");
        k.existsOnAdd = QStringLiteral("该标准已存在,可以直接修改！");
        return k;
    }();
    return kind;
}

} // namespace kav::allowances
