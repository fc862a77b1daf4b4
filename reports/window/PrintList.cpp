/*
 * Lists the individual report records of the current unit for each given reason between the two
 * months, keeps each record's row id in its row, and shows one filled page in the page view.
 * showItem and printTicked both go through showPage, which fills m_report's page into m_view.
 * printTicked then sends the sheet the view holds, so a page is always filled before it is
 * printed. m_templateBroken is shared by them: after one template failure, no page is filled again
 * in this window.
 */
#include "PrintList.h"

#include "FormPageView.h"
#include "PrintCommand.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kav {

using namespace Qt::StringLiterals;

namespace {

// The record's row id is kept under this role in column 0 and read back by showItem and
// printTicked.
constexpr int kRowId = Qt::UserRole;
// Pixels added to the first column's width to make room for the check box.
constexpr int kCheckBoxRoom = 24;

} // namespace

PrintList::PrintList(UiContext& ctx, PageKind kind, const QStringList& reasons, const QString& from,
                     const QString& to, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_report(ctx.db, QDir(ctx.folder).filePath(u"cel"_s), kind),
      m_reasons(reasons), m_from(from), m_to(to) {
    setWindowTitle(u"多选打印显示窗口"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"LVw1"_s);
    m_list->setRootIsDecorated(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHeaderLabels({u"序号"_s, u"姓名"_s, u"变化原因"_s, u"执行年月"_s});
    const int widths[] = {800, 1000, 1100, 1100};
    int listWidth = 0;
    for (int i = 0; i < 4; ++i) {
        // The first column holds the check box beside the key.
        const int width = Tw(widths[i]) + (i == 0 ? kCheckBoxRoom : 0);
        m_list->setColumnWidth(i, width);
        listWidth += width;
    }
    // The list's width is fixed to its columns plus a margin, so on resize only the page view
    // grows.
    m_list->setFixedWidth(listWidth + Tw(400));
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { showItem(item); });

    m_selectAll = new QCheckBox(u"全选打印"_s, this);
    m_print = new QPushButton(u" 打印"_s, this);
    // The box ticks or unticks every row at once; ticking single rows by hand does not change the
    // box.
    connect(m_selectAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            m_list->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    });
    connect(m_print, &QPushButton::clicked, this, [this] { printTicked(); });

    m_progress = new QProgressBar(this);
    m_progress->hide();
    auto* panel = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(panel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_print);
    buttons->addStretch();
    panelLayout->addLayout(buttons);
    panelLayout->addWidget(m_progress);

    // The list and its panel share the height as the window was drawn (7575 to 945 twips); the
    // page view takes the width the list leaves.
    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 7575);
    left->addWidget(panel, 945);

    // The page view shows the whole page at the size the window leaves it.
    m_view = new FormPageView(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left);
    layout->addWidget(m_view, 1);

    resize(Tw(11280), Tw(8520));
    setWindowState(Qt::WindowMaximized);
    // Loaded last because load calls showPage, which writes into m_view, created above.
    load();
}

void PrintList::load() {
    // A big unit's records of a year take a while to read.
    const BusyScope busy(&m_ctx.db);
    m_list->clear();
    bool any = false;
    try {
        // Rows are added reason by reason in the given order, so the list is grouped by reason in
        // that order.
        for (const QString& reason : std::as_const(m_reasons)) {
            const std::vector<PrintItem> items =
                m_report.records(m_ctx.state.CurrentUnitCode, reason, m_from, m_to);
            for (const PrintItem& it : items) {
                auto* item = new QTreeWidgetItem(m_list, {it.key, it.name, it.reason, it.month});
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(0, Qt::Unchecked);
                item->setData(0, kRowId, it.rowId);
            }
            if (!items.empty()) {
                any = true;
                // The view ends on the first record of the last reason that had any: with A having
                // two records, B none and C one, C's record is shown.
                showPage(items.front().rowId);
            }
        }
    } catch (const DbError& e) {
        m_ctx.notifier.message(u"系统提示"_s, e.clerkText(), MsgIcon::Critical);
    }
    // Enabled only when some reason gave records; rows added before a DbError stay in the list.
    m_list->setEnabled(any);
}

bool PrintList::showPage(qint64 rowId) {
    // After a template failure no fill is tried, so the box about it is shown once.
    if (m_templateBroken) return false;
    try {
        Form page;
        // A false fill means the record is gone: the view keeps the page it had and no box is
        // shown.
        if (!m_report.fillPage(page, rowId, m_ctx.state.CurrentUnitName, m_ctx.clock.today())) return false;
        m_view->setForm(page);
        return true;
    } catch (const FormError& e) {
        // Said once; every later page would fail the same way.
        m_templateBroken = true;
        m_ctx.notifier.message(u"系统提示"_s, e.text(), MsgIcon::Warning);
    } catch (const DbError& e) {
        m_ctx.notifier.message(u"系统提示"_s, e.clerkText(), MsgIcon::Critical);
    }
    return false;
}

void PrintList::showItem(QTreeWidgetItem* item) {
    // Rows with an empty key are not shown.
    if (!item || item->text(0).isEmpty()) return;
    showPage(item->data(0, kRowId).toLongLong());
}

void PrintList::printTicked() {
    if (!m_ctx.forms) return;
    std::vector<QTreeWidgetItem*> ticked;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked) ticked.push_back(m_list->topLevelItem(i));
    // With nothing ticked no command is made, so the bar stays hidden and no file is asked for.
    if (ticked.empty()) return;
    // One command covers all ticked pages; leaving this method by any return ends the print
    // through its destructor.
    PrintCommand command(m_ctx, m_ctx.state.CurrentUnitName + u"个人呈报表"_s, m_progress);
    // The value is the index of the page about to be sent: with three ticked pages it goes 0, 1,
    // 2.
    command.progress().setRange(int(ticked.size()));
    int done = 0;
    for (QTreeWidgetItem* item : ticked) {
        command.progress().setValue(done++);
        // A record that cannot be read prints nothing; the page of the item before it is not
        // printed again in its place.
        if (!showPage(item->data(0, kRowId).toLongLong())) {
            // A broken template stops the whole print; the pages sent before still go out when the
            // command ends.
            if (m_templateBroken) return;
            continue;
        }
        QString error;
        // The view's sheet is the page showPage just filled for this item.
        if (!command.send(m_view->sheet(), &error)) {
            // A cancel means the clerk gave no file name, so no stopped message is shown.
            if (!command.cancelled()) command.tellStopped(error);
            return;
        }
    }
}

} // namespace kav
