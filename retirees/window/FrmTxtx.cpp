/*
 * Builds the retirement-reminder dialog: a unit tree on the left, a bar of category, month and age
 * boxes, and a read-only list on the right. Clicking a unit makes it the program's current unit
 * and lists its staff. Querying lists those due by the threshold built from month and age. Export
 * writes the listed rows through a replaceable file chooser, and conversion hands the selected
 * row's key to the reminder and then refreshes the list. Every listing passes through showRows,
 * which stores the rows in m_rows, the vector the list model reads, so export and conversion act
 * on exactly what is shown.
 */
#include "FrmTxtx.h"

#include "ColumnLayout.h"
#include "FileDialogs.h"

#include "SheetWriter.h"
#include "UnitPicker.h"
#include "UnitTree.h"
#include "Values.h"
#include "Vocabulary.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kav {

using Col = retirees::RetirementReminder::Col;

namespace {

// The listed persons as they stand, read-only. A table of item objects made a due list of a
// thousand persons four times slower than reading it.
class ListedRows : public QAbstractTableModel {
  public:
    // The model keeps only a pointer to the rows it is given, so that vector must stay alive,
    // unmoved, for as long as it is attached.
    ListedRows(QStringList headers, QObject* parent)
        : QAbstractTableModel(parent), m_headers(std::move(headers)) {}
    // The reset brackets make the view drop what it has cached. They are needed even when the same
    // pointer comes again, as showRows always passes &m_rows with new contents; a null pointer
    // shows no rows.
    void setRows(const std::vector<QStringList>* rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    // A flat table: a valid parent has no children, and with no rows attached the count is zero.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_rows ? 0 : int(m_rows->size());
    }
    // The column count follows the headers, not the rows, so a short row still spans every column.
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_headers.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !m_rows) return {};
        // QStringList::value gives an empty text past a row's end, so a row with fewer cells than
        // headers shows blanks instead of reading out of range.
        if (role == Qt::DisplayRole) return (*m_rows)[size_t(index.row())].value(index.column());
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only the horizontal captions come from the headers; anything else falls back to the base
        // class, though the vertical header is hidden in the constructor.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_headers.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

  private:
    QStringList m_headers;
    const std::vector<QStringList>* m_rows = nullptr;
};

} // namespace

FrmTxtx::FrmTxtx(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_reminder(ctx.db) {
    setWindowTitle(QStringLiteral("在职人员退休提醒"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(Tw(12000), Tw(7000));

    // The unit tree stands in a pane of its own, as wide as its names need (KeepUnitTreeWide).
    auto* pane = new QWidget(this);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(pane);
    m_tree->setHeaderHidden(true);
    paneLayout->addWidget(m_tree);

    m_category = new QComboBox(this);
    m_category->addItems(vocab::StaffCategoryTexts());
    // No category is chosen at first, so a query passes an empty category text until the clerk
    // picks one.
    m_category->setCurrentIndex(-1);
    // The month box starts at the clock's current month, so a query needs only an age typed.
    m_month = new QLineEdit(ctx.clock.currentMonth(), this);
    m_month->setFixedWidth(Tw(1100));
    m_age = new QLineEdit(this);
    m_age->setFixedWidth(Tw(700));
    m_query = new QPushButton(QStringLiteral(" 查询"), this);
    m_export = new QPushButton(QStringLiteral("导出表格"), this);
    m_convert = new QPushButton(QStringLiteral("转离退"), this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("职务类别"), this));
    bar->addWidget(m_category);
    bar->addWidget(new QLabel(QStringLiteral("设定年月"), this));
    bar->addWidget(m_month);
    bar->addWidget(new QLabel(QStringLiteral("设定年龄"), this));
    bar->addWidget(m_age);
    bar->addStretch();
    bar->addWidget(m_query);
    bar->addWidget(m_export);
    bar->addWidget(m_convert);

    // The list only shows: nothing typed into it would be stored.
    const QStringList headers = retirees::RetirementReminder::Headers();
    m_list = new QTableView(this);
    m_listed = new ListedRows(headers, m_list);
    m_list->setModel(m_listed);
    // Editing is off because the model's data has no edit role and typed text would be lost.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->setVisible(false);
    KeepColumnsFitted(m_list);

    auto* right = new QVBoxLayout;
    right->addLayout(bar);
    right->addWidget(m_list, 1);
    auto* top = new QHBoxLayout(this);
    top->addWidget(pane);
    top->addLayout(right, 1);
    KeepUnitTreeWide(m_tree, pane, Tw(2800));
    KeepListsBeside(pane, {m_list});

    // The default chooser asks for an .xlsx path with the suggested name; setSaveFileChooser can
    // replace it, and an empty result means no export.
    m_chooseFile = [this](QWidget* parent, const QString& suggested) {
        return AskForFile(parent, FilePlacesOf(m_ctx),
                          {FileKind::Export, QStringLiteral("导出数据"),
                           QStringLiteral("Excel 工作簿 (*.xlsx)"), true, suggested});
    };
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { nodeClicked(node); });
    // The month is normalized when the box is left, so query and convert read the normalized form.
    connect(m_month, &QLineEdit::editingFinished, this,
            [this] { m_month->setText(NormalizeYearMonth(m_month->text().trimmed())); });
    connect(m_age, &QLineEdit::editingFinished, this,
            [this] { m_age->setText(QString::number(Val(m_age->text()).wholePart())); });
    connect(m_query, &QPushButton::clicked, this, &FrmTxtx::query);
    connect(m_export, &QPushButton::clicked, this, &FrmTxtx::exportList);
    connect(m_convert, &QPushButton::clicked, this, &FrmTxtx::convert);

    // The tree is built before the first listing: when no unit is current, RebuildUnitTree makes
    // the first unit current, and loadStaff then lists that unit.
    try {
        RebuildUnitTree(ctx.db, ctx.state, m_tree);
    } catch (const DbError& e) {
        ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Warning);
    }
    loadStaff();
}

void FrmTxtx::showRows(const std::vector<QStringList>& rows) {
    // The rows are copied into the member before the model is pointed at it, so the model never
    // refers to the caller's vector, which is often a temporary.
    m_rows = rows;
    static_cast<ListedRows*>(m_listed)->setRows(&m_rows);
    // The first row is made current so that convert has a person to act on without a click.
    if (!m_rows.empty()) m_list->selectRow(0);
}

void FrmTxtx::loadStaff() {
    try {
        showRows(m_reminder.listUnit(m_ctx.state.CurrentUnitCode));
    } catch (const DbError& e) {
        // On failure the list is emptied, so rows of a previously shown unit cannot be exported or
        // converted under the new unit.
        showRows({});
        m_ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Warning);
    }
}

void FrmTxtx::nodeClicked(QTreeWidgetItem* node) {
    if (!node) return;
    // The click changes the shared application state, so the chosen unit stays current for the
    // rest of the program as well.
    m_ctx.state.CurrentUnitCode = NodeUnitCode(node);
    m_ctx.state.CurrentUnitName = node->text(0);
    loadStaff();
}

void FrmTxtx::query() {
    // Threshold returns nothing when the month and age cannot form one; the clerk then gets a
    // notice and the list stays as it was.
    const std::optional<QString> threshold =
        retirees::RetirementReminder::Threshold(m_month->text(), m_age->text());
    if (!threshold) {
        m_ctx.notifier.notice(retirees::RetirementReminder::MissingInputText());
        return;
    }
    try {
        showRows(m_reminder.listDue(m_ctx.state.CurrentUnitCode, *threshold, m_category->currentText()));
    } catch (const DbError& e) {
        // A failed query leaves the previous list shown.
        m_ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Warning);
    }
}

void FrmTxtx::exportList() {
    const QString path = m_chooseFile(this, QStringLiteral("退休提醒.xlsx"));
    // An empty path means the clerk cancelled.
    if (path.isEmpty()) return;
    SheetWriter writer;
    // The rows written are m_rows, the list exactly as shown, even when it is empty.
    if (!writer.write(path, retirees::RetirementReminder::ExportTable(m_rows))) {
        m_ctx.notifier.message(QStringLiteral("系统提示"), writer.errorString(), MsgIcon::Warning);
        return;
    }
    m_ctx.notifier.notice(QStringLiteral("导出数据完毕！"));
}

void FrmTxtx::convert() {
    // The person converted is the one the active row shows, by its key and name together.
    const int row = m_list->currentIndex().row();
    if (row < 0 || row >= int(m_rows.size())) return;
    // The Col values count from 1, hence the minus one for the cell index.
    const QString key = m_rows[size_t(row)].value(Col::Key - 1);
    const QString name = m_rows[size_t(row)].value(Col::Name - 1);
    if (key.isEmpty() || name.isEmpty()) return;
    if (!m_ctx.notifier.confirm(QStringLiteral("您确认将“%1”转入离退休人员中吗？").arg(name))) return;
    QString refusal;
    // An empty result from convert means success, and any text is the reason for refusing; a
    // database error is reported the same way.
    try {
        refusal = m_reminder.convert(m_ctx.clock, key);
    } catch (const DbError& e) {
        refusal = e.clerkText();
    }
    if (!refusal.isEmpty()) {
        m_ctx.notifier.notice(refusal);
        return;
    }
    // The list shows who is still due; with nothing to query by it shows the unit's staff.
    if (retirees::RetirementReminder::Threshold(m_month->text(), m_age->text()))
        query();
    else
        loadStaff();
}

} // namespace kav
