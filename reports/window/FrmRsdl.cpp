/*
 * Shows the current unit's staff with a tick box and their report-to category, and writes one
 * chosen category for every ticked person. The constructor builds the list and the option frame,
 * runs m_staff.defaultReportTo for the unit, then calls LoadStaffList. invertTicks and
 * saveSettings both work on the ticks held in m_list's rows; saveSettings also reads m_options.
 * After a successful save the list is read again, which clears all ticks and shows the stored
 * categories.
 */
#include "FrmRsdl.h"

#include "BusyScope.h"
#include "PrintChoices.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kav {

using namespace Qt::StringLiterals;

// m_staff works over the context's database, the same one the BusyScope in saveSettings guards.
FrmRsdl::FrmRsdl(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_staff(ctx.db) {
    setWindowTitle(u"人员分类设置"_s);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHeaderLabels({u"序号"_s, u"姓名"_s, u"职务"_s, u"上报类别"_s});
    const int widths[] = {800, 1000, 1100, 1100};
    // The first column holds the check box beside the key.
    for (int i = 0; i < 4; ++i)
        m_list->setColumnWidth(i, Tw(widths[i]) + (i == 0 ? 24 : 0));
    m_list->setMinimumWidth(Tw(4400));
    m_invert = new QPushButton(u"反向选择"_s, this);
    connect(m_invert, &QPushButton::clicked, this, [this] { invertTicks(); });

    auto* frame = new QGroupBox(u"上报类别设置"_s, this);
    auto* f = new QVBoxLayout(frame);
    for (const QString& note :
         {u"请选择左边的人员进行分类设置!"_s, u"未设置的人员,系统自动设置为报送人事局!"_s,
          u"如果设置人员过多,请灵活运用反向选择!"_s, u"没有人事变动只需设置一次即可!"_s}) {
        auto* l = new QLabel(note, frame);
        l->setWordWrap(true);
        f->addWidget(l);
    }
    f->addSpacing(Tw(200));
    f->addWidget(new QLabel(u"报送给"_s, frame));
    const QString captions[] = {u"报组织部"_s, u"报人事局"_s, u"人事代理"_s};
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(captions[i], frame);
        f->addWidget(m_options[i]);
    }
    // The middle option starts checked, which matches the fallback in saveSettings; radio buttons
    // in one frame are exclusive, so at most one is checked.
    m_options[1]->setChecked(true);
    f->addStretch();
    m_save = new QPushButton(u"保存设置"_s, frame);
    connect(m_save, &QPushButton::clicked, this, [this] { saveSettings(); });
    f->addWidget(m_save);

    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addWidget(m_invert, 0, Qt::AlignLeft);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(frame);
    resize(Tw(8400), Tw(6000));

    try {
        // This runs before the list is first read, so the list shows whatever it leaves; a DbError
        // is told in a box and the list is still loaded.
        m_staff.defaultReportTo(m_ctx.state.CurrentUnitCode);
    } catch (const DbError& e) {
        m_ctx.notifier.message(u"系统提示"_s, e.clerkText(), MsgIcon::Critical);
    }
    LoadStaffList();
}

void FrmRsdl::LoadStaffList() {
    // Clearing first keeps a reload after a save from adding the rows twice; every row comes back
    // unticked.
    m_list->clear();
    try {
        for (const records::StaffReportTo& p : m_staff.reportToList(m_ctx.state.CurrentUnitCode)) {
            auto* item = new QTreeWidgetItem(
                m_list, {p.key, p.name, p.post, CategoryListText(p.category.text(), p.category.isNull())});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    } catch (const DbError& e) {
        m_ctx.notifier.message(u"系统提示"_s, e.clerkText(), MsgIcon::Critical);
    }
    // The list is disabled when no row was added, either because the unit has no staff or because
    // the read threw before the first row.
    m_list->setEnabled(m_list->topLevelItemCount() > 0);
}

void FrmRsdl::invertTicks() {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        // Each row's tick flips: with A ticked and B, C unticked, the result is B and C ticked and
        // A unticked.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void FrmRsdl::saveSettings() {
    // Starts at 1 so that if no option is checked the middle one is used; otherwise the loop takes
    // the checked index.
    int option = 1;
    for (int i = 0; i < 3; ++i)
        if (m_options[i]->isChecked()) option = i;
    QStringList keys;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked) keys << m_list->topLevelItem(i)->text(0);
    try {
        // The busy scope lasts only for the write and ends before any message box.
        const BusyScope busy(&m_ctx.db);
        m_staff.setReportTo(keys, CategoryOfOption(option));
    } catch (const DbError& e) {
        // Nothing was changed; the ticks stay so the clerk can try again.
        m_ctx.notifier.message(u"系统提示"_s, u"分类未能保存：%1"_s.arg(e.clerkText()), MsgIcon::Critical);
        return;
    }
    m_ctx.notifier.notice(u"设置完毕!"_s);
    // Reading again shows the saved categories and drops the ticks, so a second save needs new
    // ticks.
    LoadStaffList();
}

} // namespace kav
