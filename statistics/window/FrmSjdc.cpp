#include "FrmSjdc.h"

#include "BusyScope.h"
#include "ColumnLayout.h"
#include "FileDialogs.h"
#include "UnitTree.h"
#include "Vocabulary.h"
#include "records/UnitRecords.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <numeric>

namespace kav {

using namespace Qt::StringLiterals;
using statistics::StatKind;
using statistics::StatTable;

// The grid's lines, filled once per run. A province's statistic 0 is 99,999 lines of 24 cells:
// each line is kept as one text with the ends of its cells, not as a list of texts, which would
// take five times the memory. Column 0 is the hidden key column of every grid; the statistic's
// columns follow it.
class StatModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // The lines of a run as they come, shown at once when the run is over.
    class Lines : public statistics::StatLines {
      public:
        void add(const QStringList& line) override {
            QString text;
            text.reserve(std::accumulate(line.begin(), line.end(), qsizetype(0),
                                         [](qsizetype n, const QString& t) { return n + t.size(); }));
            for (const QString& cell : line) {
                text += cell;
                m_ends.push_back(quint32(text.size()));
            }
            m_texts.push_back(std::move(text));
            m_first.push_back(quint32(m_ends.size()));
        }
        size_t size() const { return m_texts.size(); }
        // The cell's text; empty past the line's last cell.
        QString cell(size_t line, int column) const {
            const quint32 from = line == 0 ? 0 : m_first[line - 1];
            const quint32 to = m_first[line];
            if (column < 0 || quint32(column) >= to - from) return QString();
            const quint32 end = m_ends[from + quint32(column)];
            const quint32 begin = column == 0 ? 0 : m_ends[from + quint32(column) - 1];
            return m_texts[line].mid(begin, end - begin);
        }
        void setCell(size_t line, int column, const QString& value) {
            QStringList cells;
            const quint32 from = line == 0 ? 0 : m_first[line - 1];
            const int count = std::max(int(m_first[line] - from), column + 1);
            for (int c = 0; c < count; ++c)
                cells << (c == column ? value : cell(line, c));
            // The cells of a line are stored together: the line is written again.
            Lines one;
            one.add(cells);
            const int grown = int(one.m_ends.size()) - int(m_first[line] - from);
            m_texts[line] = std::move(one.m_texts.front());
            m_ends.erase(m_ends.begin() + from, m_ends.begin() + m_first[line]);
            m_ends.insert(m_ends.begin() + from, one.m_ends.begin(), one.m_ends.end());
            for (size_t l = line; l < m_first.size(); ++l)
                m_first[l] = quint32(int(m_first[l]) + grown);
        }

      private:
        std::vector<QString> m_texts;
        std::vector<quint32> m_ends;  // every line's cell ends, one line after the other
        std::vector<quint32> m_first; // where the next line's ends begin
    };

    // A statistic's header with no lines.
    void setHeader(StatTable header) {
        beginResetModel();
        header.rows.clear();
        m_header = std::move(header);
        m_lines = Lines();
        endResetModel();
    }
    void setLines(Lines lines) {
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
    }
    const StatTable& header() const { return m_header; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_lines.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_header.columns.size()) + 1;
    }
    // The text of a cell as the grid shows it ("1" or "0" for a check box).
    QString text(int row, int column) const {
        if (column < 1) return {};
        const QString t = m_lines.cell(size_t(row), column - 1);
        if (isCheck(column)) return t == u"1"_s ? t : u"0"_s;
        return t;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.column() == 0) return {};
        if (isCheck(index.column())) {
            if (role == Qt::CheckStateRole)
                return text(index.row(), index.column()) == u"1"_s ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        if (role == Qt::DisplayRole || role == Qt::EditRole) return text(index.row(), index.column());
        return {};
    }
    // Statistic 0 may be typed into; what is typed stays in the grid (and its export) only.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!m_header.editable || !index.isValid() || index.column() == 0) return false;
        QString typed;
        if (isCheck(index.column()) && role == Qt::CheckStateRole)
            typed = value.toInt() == Qt::Checked ? u"1"_s : u"0"_s;
        else if (role == Qt::EditRole)
            typed = value.toString();
        else
            return false;
        m_lines.setCell(size_t(index.row()), index.column() - 1, typed);
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_header.editable && index.column() > 0)
            f |= isCheck(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section == 0) return {};
        return m_header.columns.value(section - 1).caption;
    }
    QStringList shownRow(int r) const {
        QStringList line;
        line.reserve(columnCount() - 1);
        for (int c = 1; c < columnCount(); ++c)
            line << text(r, c);
        return line;
    }

  private:
    bool isCheck(int column) const { return m_header.columns.value(column - 1).checkBox; }
    StatTable m_header;
    Lines m_lines;
};

namespace {

QLabel* RedLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(u"color: red;"_s);
    return l;
}

} // namespace

FrmSjdc::FrmSjdc(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(u"frmsjdc"_s);
    setWindowTitle(u"统计报表"_s);
    setModal(true);
    resize(Tw(15240), Tw(11115));
    setStyleSheet(u"QDialog { background: white; }"_s);
    chooseExportFile = [this] {
        return AskForFile(this, FilePlacesOf(m_ctx),
                          {FileKind::Export, u"导出表中数据"_s, u"Excel 工作簿 (*.xlsx)"_s, true});
    };

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    // Left pane: units and the deletions.
    auto* left = new QWidget(this);
    left->setFixedWidth(Tw(3450));
    auto* lv = new QVBoxLayout(left);
    lv->addWidget(RedLabel(u"第一步：选择单位"_s, left));
    m_label4 = new QLabel(left);
    m_label4->setObjectName(u"Label4"_s);
    m_label4->setAlignment(Qt::AlignCenter);
    m_label4->setStyleSheet(u"font-family: 宋体; font-size: 10.5pt; font-weight: bold;"_s);
    lv->addWidget(m_label4);
    m_all = new QCheckBox(u"所有单位"_s, left);
    m_all->setObjectName(u"Check1"_s);
    m_all->setStyleSheet(u"color: red;"_s);
    lv->addWidget(m_all);
    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(u"tvw1"_s);
    m_tree->setHeaderHidden(true);
    m_tree->setToolTip(u"点击单位后统计，所有单位统计请打勾"_s);
    lv->addWidget(m_tree, 1);
    lv->addWidget(new QLabel(u"数据删除"_s, left));
    auto* deleteUnit = new QPushButton(u"删除该单位人员"_s, left);
    deleteUnit->setObjectName(u"Command2_0"_s);
    auto* deleteAll = new QPushButton(u"删除所有人员"_s, left);
    deleteAll->setObjectName(u"Command2_1"_s);
    lv->addWidget(deleteUnit);
    lv->addWidget(deleteAll);
    KeepUnitTreeWide(m_tree, left, Tw(3450));
    root->addWidget(left);

    // Right: the choices above the grid.
    auto* right = new QWidget(this);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(right);
    auto* tv = new QVBoxLayout(top);
    tv->addWidget(RedLabel(u"第二步：选择报表统计方式"_s, top));
    const QStringList captions = {u"现行工资"_s, u"工资变动记录"_s,
                                  u"各职务类别、职务人数、工资、津贴及平均数"_s,
                                  u"各职务类别、职务，各级别、档次（薪级）人数"_s,
                                  u"各职务类别、职务，任职年限、工龄情况统计(输入任职年限，工龄后统计)"_s};
    // The five options sit in two frames but are one choice: one group, so one dot shows.
    auto* options = new QButtonGroup(this);
    options->setExclusive(true);
    for (int i = 0; i < captions.size(); ++i) {
        auto* o = new QRadioButton(captions[i], top);
        o->setObjectName(u"Option1_%1"_s.arg(i));
        options->addButton(o, i);
        connect(o, &QRadioButton::clicked, this, [this, i] { chooseStatistic(i); });
        m_options << o;
    }
    m_options[0]->setChecked(true);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(m_options[0]);
    row1->addWidget(m_options[1]);
    auto* frame2 = new QGroupBox(top);
    auto* f2 = new QHBoxLayout(frame2);
    f2->addWidget(new QLabel(u"变化年度"_s, frame2));
    m_year = new QComboBox(frame2);
    m_year->setObjectName(u"Combo2"_s);
    m_year->setEditable(true);
    // The list runs to the current year, so a later year can be chosen as well as typed.
    const int thisYear = m_ctx.clock.today().year();
    for (int y = 2006; y <= std::max(thisYear, 2020); ++y)
        m_year->addItem(QString::number(y));
    m_year->setEditText(QString::number(thisYear));
    f2->addWidget(m_year);
    f2->addWidget(new QLabel(u"变化原因"_s, frame2));
    m_reason = new QComboBox(frame2);
    m_reason->setObjectName(u"Combo1"_s);
    // The list holds the reasons only; an empty box means every reason. The box takes typing
    // and has a clear button, so a clerk who chose a reason can go back to every reason.
    m_reason->setEditable(true);
    m_reason->setInsertPolicy(QComboBox::NoInsert);
    m_reason->lineEdit()->setClearButtonEnabled(true);
    m_reason->addItems(vocab::SalaryRowReasonTexts());
    m_reason->setCurrentIndex(-1);
    m_reason->clearEditText();
    // A chosen reason reads whole beside the clear button.
    m_reason->setMinimumWidth(ComboBoxWidth(m_reason));
    f2->addWidget(m_reason);
    row1->addWidget(frame2);
    row1->addStretch();
    tv->addLayout(row1);
    auto* frame3 = new QGroupBox(u"人数统计(任职年限、工龄统计时间段的不确定性请自行输入后统计）"_s, top);
    auto* f3 = new QVBoxLayout(frame3);
    for (int i = 2; i < 5; ++i)
        f3->addWidget(m_options[i]);
    tv->addWidget(frame3);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(RedLabel(u"第三步：开始数据统计"_s, top));
    auto* startButton = new QPushButton(u"开始统计数据"_s, top);
    startButton->setObjectName(u"Command1_1"_s);
    auto* exportButton = new QPushButton(u"导出表中数据"_s, top);
    exportButton->setObjectName(u"Command1_0"_s);
    exportButton->setToolTip(u"点我导出到excel"_s);
    row3->addWidget(startButton);
    row3->addWidget(exportButton);
    row3->addStretch();
    tv->addLayout(row3);
    rv->addWidget(top);

    m_grid = new QTableView(right);
    m_grid->setObjectName(u"Grid1"_s);
    m_model = new StatModel(m_grid);
    m_grid->setModel(m_model);
    InstallWrapHeader(m_grid, 1);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    rv->addWidget(m_grid, 1);

    m_progress = new QFrame(right);
    m_progress->setFrameShape(QFrame::Box);
    auto* pv = new QVBoxLayout(m_progress);
    pv->addWidget(new QLabel(standingProgressText(), m_progress));
    auto* bar = new QProgressBar(m_progress);
    bar->setRange(0, 0);
    pv->addWidget(bar);
    m_progress->hide();
    rv->addWidget(m_progress);
    root->addWidget(right, 1);

    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) {
        if (m_ticking) return;
        tickNode(node, node->checkState(0) == Qt::Checked);
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) { clickNode(node); });
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) { setAllUnits(on); });
    connect(startButton, &QPushButton::clicked, this, &FrmSjdc::start);
    connect(exportButton, &QPushButton::clicked, this, &FrmSjdc::exportGrid);
    connect(deleteUnit, &QPushButton::clicked, this, &FrmSjdc::deleteUnitStaff);
    connect(deleteAll, &QPushButton::clicked, this, &FrmSjdc::deleteAllData);

    // The tree is built once: message boxes and file dialogs reactivate the window, and a
    // rebuild then would drop the clerk's ticks.
    LoadUnitTree();
    showTable(statistics::StatHeader(StatKind::CurrentSalary));
}

FrmSjdc::~FrmSjdc() = default;

QAbstractTableModel* FrmSjdc::gridModel() const {
    return m_model;
}

void FrmSjdc::Open(UiContext& ctx, QWidget* parent) {
    FrmSjdc w(ctx, parent);
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    w.exec();
}

void FrmSjdc::LoadUnitTree() {
    m_ticking = true;
    FillUnitTree(m_ctx.db, m_tree);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        (*it)->setCheckState(0, Qt::Unchecked);
    m_ticking = false;
    rebuildFilter();
    m_label4->clear();
    if (m_tree->topLevelItemCount() == 0) return;
    AppState& s = m_ctx.state;
    // The unit the deletion acts on is the one highlighted: found by its code, node 1 when gone.
    QTreeWidgetItem* node =
        s.CurrentUnitName.isEmpty() ? nullptr : FindNodeByUnitCode(m_tree, s.CurrentUnitCode);
    if (!node) {
        node = FindNodeByIndex(m_tree, 1);
        s.CurrentUnitCode = NodeUnitCode(node);
        s.CurrentUnitName = node->text(0);
    }
    m_tree->setCurrentItem(node);
}

void FrmSjdc::tickNode(QTreeWidgetItem* node, bool ticked) {
    m_ticking = true;
    node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    // Ticking reaches everything below; unticking changes the node alone.
    if (ticked) {
        QList<QTreeWidgetItem*> below;
        for (int i = 0; i < node->childCount(); ++i)
            below << node->child(i);
        while (!below.isEmpty()) {
            QTreeWidgetItem* n = below.takeFirst();
            n->setCheckState(0, Qt::Checked);
            for (int i = 0; i < n->childCount(); ++i)
                below << n->child(i);
        }
    }
    m_ticking = false;
    rebuildFilter();
    m_label4->setText(QString::number(tickedUnitCount()));
}

void FrmSjdc::clickNode(QTreeWidgetItem* node) {
    if (!node) return;
    m_tree->setCurrentItem(node);
    AppState& s = m_ctx.state;
    s.CurrentUnitCode = NodeUnitCode(node);
    s.CurrentUnitName = node->text(0);
    s.SelectedNodeIndex = NodeIndex(node);
}

void FrmSjdc::setAllUnits(bool ticked) {
    m_all->setChecked(ticked);
    m_ticking = true;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        (*it)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    m_ticking = false;
    rebuildFilter();
    m_label4->setText(ticked ? QString::number(NodeCount(m_tree)) : QString());
}

void FrmSjdc::rebuildFilter() {
    m_unitFilter.clear();
    // In index order, which is the order the tree was filled in.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked) m_unitFilter << NodeUnitCode(*it);
}

void FrmSjdc::chooseStatistic(int type) {
    m_type = type;
    m_options[type]->setChecked(true);
}

statistics::StatScope FrmSjdc::scope() const {
    return {m_all->isChecked(), m_unitFilter};
}

void FrmSjdc::showError(const QString& text) {
    m_ctx.notifier.message(u"系统提示"_s, text, MsgIcon::Critical);
}

bool FrmSjdc::runBusy(const std::function<void(BusyScope&)>& work) {
    QString error;
    // The panel is made visible first so that the wait draws it before the work starts; the wait
    // holds the clerk's input off from then on.
    m_progress->show();
    {
        const auto hide = qScopeGuard([this] { m_progress->hide(); });
        BusyScope busy(&m_ctx.db);
        try {
            work(busy);
        } catch (const DbError& e) {
            error = e.clerkText();
        }
    }
    if (error.isEmpty()) return true;
    showError(error);
    return false;
}

void FrmSjdc::start() {
    if (tickedUnitCount() == 0) {
        m_ctx.notifier.notice(u"请勾选一个要统计的单位！"_s);
        return;
    }
    const QString year = m_year->currentText().trimmed();
    const QString reason = m_type == 1 ? m_reason->currentText().trimmed() : QString();
    const std::optional<StatTable> table = runStatistic(StatKind(m_type), year, reason);
    if (!table) return;
    if (!table->incomplete.isEmpty())
        m_ctx.notifier.detailedMessage(
            u"提示信息"_s, u"以下人员没有参加工作时间或任现职时间，已计入最长的年限，请补全其记录："_s,
            table->incomplete.join(u'\n'), MsgIcon::Warning);
}

std::optional<StatTable> FrmSjdc::runStatistic(StatKind kind, const QString& year, const QString& reason) {
    showTable(statistics::StatHeader(kind));
    StatModel::Lines lines;
    StatTable table;
    if (!runBusy([&](BusyScope&) {
            table = statistics::Statistics(m_ctx.db, m_ctx.clock).run(kind, scope(), year, reason, lines);
        }))
        return std::nullopt;
    m_model->setLines(std::move(lines));
    // The columns are widened now that the first rows are there to measure.
    fitColumns(statistics::StatHeader(kind));
    return table;
}

void FrmSjdc::showTable(const StatTable& table) {
    m_grid->setUpdatesEnabled(false);
    m_model->setHeader(table);
    if (!table.rows.isEmpty()) {
        StatModel::Lines lines;
        for (const QStringList& row : table.rows)
            lines.add(row);
        m_model->setLines(std::move(lines));
    }
    static_cast<WrapHeader*>(m_grid->horizontalHeader())->setLines(table.headerRows);
    m_grid->setColumnHidden(0, true);
    fitColumns(table);
    m_grid->setEditTriggers(table.editable
                                ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    m_grid->setUpdatesEnabled(true);
}

void FrmSjdc::fitColumns(const StatTable& table) {
    const int gridWidth = std::max(m_grid->viewport()->width(), Tw(11745));
    // The statistic's own widths, widened where a caption or a value of the first rows needs it.
    QList<int> designed = {0};
    QHash<int, QStringList> widest;
    for (int c = 0; c < table.columns.size(); ++c) {
        const statistics::StatColumn& col = table.columns[c];
        int width = m_grid->horizontalHeader()->defaultSectionSize();
        if (col.width > 0) width = col.weighted ? qRound(gridWidth * col.width / 1165.0) : int(col.width);
        designed << width;
        if (col.kind == SheetColumnKind::Amount) widest.insert(c + 1, {samples::Amount});
    }
    FitColumns(m_grid, designed, widest);
}

void FrmSjdc::exportGrid() {
    // Empty when the clerk gave up, or would not replace a file of the name given its ending.
    const QString path =
        ExportWorkbookPath(chooseExportFile ? chooseExportFile() : QString(), m_ctx.notifier);
    if (path.isEmpty()) return;
    SheetWriter writer;
    bool written = false;
    runBusy([&](BusyScope& busy) {
        writer.setTick([&busy] { busy.tick(); });
        // The lines go to the sheet one at a time: a province's grid is not copied whole.
        written =
            writer.write(path, statistics::ToSheetTable(m_model->header(), m_model->rowCount(),
                                                        [this](int r) { return m_model->shownRow(r); }));
    });
    if (!written) {
        showError(writer.errorString());
        return;
    }
    m_ctx.notifier.notice(u"导出数据完毕！"_s);
}

void FrmSjdc::redrawCurrentSalaries() {
    // Without a tick and without 所有单位 there is no scope: the header alone.
    if (!m_all->isChecked() && m_unitFilter.isEmpty()) {
        showTable(statistics::StatHeader(StatKind::CurrentSalary));
        return;
    }
    if (!runStatistic(StatKind::CurrentSalary, QString(), QString()))
        showTable(statistics::StatHeader(StatKind::CurrentSalary));
}

void FrmSjdc::deleteUnitStaff() {
    AppState& s = m_ctx.state;
    if (s.CurrentUnitName.isEmpty()) return;
    if (!m_ctx.notifier.confirm(u"您确认删除"_s + s.CurrentUnitName +
                                u"所有数据吗，请注意删除后无法恢复！"_s))
        return;
    if (!runBusy([&](BusyScope&) {
            statistics::DeleteUnitStaff(m_ctx.db, s.CurrentUnitCode);
            m_ctx.db.checkpointIfChanged();
        }))
        return;
    m_ctx.notifier.notice(u"已清空！"_s);
    redrawCurrentSalaries();
    s.RefreshFlag = true;
}

void FrmSjdc::deleteAllData() {
    if (!m_ctx.notifier.confirm(u"您确认删除所有数据吗，请注意删除后无法恢复！"_s)) return;
    if (!runBusy([&](BusyScope&) {
            statistics::DeleteAllData(m_ctx.db);
            m_ctx.db.checkpointIfChanged();
        }))
        return;
    m_ctx.notifier.notice(u"已清空！"_s);
    redrawCurrentSalaries();
    m_ctx.state.RefreshFlag = true;
}

void RegisterStatisticsWindow(UiContext& ctx) {
    ctx.windows.statistics = [&ctx](QWidget* parent) { FrmSjdc::Open(ctx, parent); };
}

} // namespace kav
