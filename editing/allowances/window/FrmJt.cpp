/*
 * Builds the editor window for one standard kind: a month box with add and delete buttons above
 * the amount grid. The kind with documents also gets editable month and document-number lists
 * whose items pair up by index. Picking from either list fills the other box with the matching
 * standard and shows that month's rows. Add and remove go through AllowanceStandards and then
 * refresh the lists and the grid, and every path that changes rows or closes the window first has
 * the grid store a pending amount.
 */
#include "FrmJt.h"

#include "BoxFilters.h"
#include "EnterMovesFocus.h"
#include "StandardGrid.h"
#include "Values.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kav {

FrmJt::FrmJt(UiContext& ctx, const allowances::StandardKind& kind, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_standards(ctx.db, ctx.notifier, kind) {
    setWindowTitle(kind.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(Tw(6300), Tw(8400));

    m_add = new QPushButton(kind.addCaption, this);
    m_delete = new QPushButton(kind.deleteCaption, this);
    auto* top = new QVBoxLayout(this);
    auto* enter = new EnterMovesFocus(this);
    if (kind.hasDocuments) {
        auto* frame = new QGroupBox(QStringLiteral("津贴设置"), this);
        auto* fl = new QGridLayout(frame);
        m_months = new QComboBox(frame);
        m_months->setEditable(true);
        m_months->setInsertPolicy(QComboBox::NoInsert);
        // Here the month box is the list's own line edit, so picking a month also sets the text
        // that LoadMonth later reads.
        m_monthBox = m_months->lineEdit();
        m_documents = new QComboBox(frame);
        m_documents->setEditable(true);
        m_documents->setInsertPolicy(QComboBox::NoInsert);
        m_documents->lineEdit()->installEventFilter(enter);
        fl->addWidget(new QLabel(QStringLiteral("指定增删标准执行年月"), frame), 0, 0);
        fl->addWidget(m_months, 0, 1);
        fl->addWidget(m_add, 0, 2);
        fl->addWidget(new QLabel(QStringLiteral("指定增删标准执行文号"), frame), 1, 0);
        fl->addWidget(m_documents, 1, 1);
        fl->addWidget(m_delete, 1, 2);
        fl->setColumnStretch(1, 1);
        top->addWidget(frame);
        // activated fires only on the clerk's pick, not on the programmatic changes FillCombos
        // makes.
        connect(m_months, &QComboBox::activated, this, [this](int i) { pickMonth(m_months->itemText(i)); });
        connect(m_documents, &QComboBox::activated, this,
                [this](int i) { pickDocument(m_documents->itemText(i)); });
    } else {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("执行日期"), this));
        m_monthBox = new QLineEdit(this);
        row->addWidget(m_monthBox, 1);
        row->addWidget(m_add);
        row->addWidget(m_delete);
        top->addLayout(row);
    }
    MakeMonthBox(m_monthBox);
    m_monthBox->installEventFilter(enter);

    m_grid = new StandardGrid(ctx.db, ctx.notifier, kind, this);
    top->addWidget(m_grid, 1);

    connect(m_add, &QPushButton::clicked, this, &FrmJt::add);
    connect(m_delete, &QPushButton::clicked, this, &FrmJt::remove);

    // FillCombos shows the earliest standard's month in the grid, then LoadAll replaces that with
    // every row. The window therefore opens on all rows, with the boxes on the earliest standard.
    FillCombos();
    LoadAll();
}

void FrmJt::FillCombos() {
    if (!m_months) return;
    const auto documents = m_standards.documents();
    {
        const QSignalBlocker a(m_months);
        const QSignalBlocker b(m_documents);
        m_months->clear();
        m_documents->clear();
        // A failed read leaves both lists empty; the blockers end as this scope closes.
        if (!documents) return;
        for (const auto& d : *documents) {
            m_months->addItem(d.month);
            m_documents->addItem(d.number);
        }
    }
    // Index 0 of each list is the same standard, since both lists were filled in step from one
    // document list.
    if (documents->empty()) return;
    // The earliest standard is the one shown in the boxes.
    m_months->setCurrentIndex(0);
    pickMonth(m_months->itemText(0));
    m_documents->setCurrentIndex(0);
    pickDocument(m_documents->itemText(0));
}

void FrmJt::pickMonth(const QString& month) {
    // When no standard matches, the document box keeps its text and the grid still loads the typed
    // month.
    if (const auto found = m_standards.pickMonth(month.trimmed())) {
        const QSignalBlocker block(m_documents);
        m_documents->setEditText(found->number);
    }
    LoadMonth();
}

void FrmJt::pickDocument(const QString& number) {
    if (const auto found = m_standards.pickNumber(number.trimmed())) {
        const QSignalBlocker block(m_months);
        m_months->setEditText(found->month);
    }
    LoadMonth();
}

void FrmJt::LoadAll() {
    m_grid->loadAll();
}

void FrmJt::LoadMonth() {
    m_grid->loadMonth(m_monthBox->text().trimmed());
}

void FrmJt::add() {
    // What was typed in the grid is stored first, so no amount waits while the rows change.
    if (!m_grid->savePending()) return;
    // The normalised month is written back, so the box shows the month that is stored.
    const QString month = NormalizeYearMonth(m_monthBox->text().trimmed());
    m_monthBox->setText(month);
    const QString number = m_documents ? m_documents->currentText() : QString();
    if (!m_standards.add(month, number)) return;
    // After a success, FillCombos loads the earliest month and LoadAll then shows every row, the
    // new standard included.
    FillCombos();
    LoadAll();
}

void FrmJt::remove() {
    if (!m_grid->savePending()) return;
    // Passed untrimmed: AllowanceStandards normalises it, and the box keeps the text as typed.
    if (!m_standards.remove(m_monthBox->text())) return;
    FillCombos();
    LoadAll();
}

void FrmJt::reject() {
    // An amount still being typed is stored before the window goes; one that cannot be stored
    // keeps the window open with the reason shown.
    if (!m_grid->savePending()) return;
    QDialog::reject();
}

void FrmJt::closeEvent(QCloseEvent* event) {
    if (!m_grid->savePending()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace kav
