#include "FrmTxsp.h"

#include "BoxFilters.h"
#include "ColumnLayout.h"
#include "Form.h"
#include "PayForms.h"
#include "TemplateLoader.h"
#include "WindowSize.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace kav {

using namespace Qt::StringLiterals;
using M = retirees::PensionPayModel;

namespace {

// The design widths of columns 1 to 8, widened a quarter for the Chinese font on screen.
constexpr int kWidths[M::Columns] = {0, 80, 40, 70, 60, 80, 80, 140, 100};
constexpr double kWiden = 1.25;
constexpr int kRowHeight = 26;

// Keeps "$" out of the cells stored in txtz.内容, typed or pasted: the separator would shift
// every later cell when the sheet is read again.
class NoSeparatorValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        if (!input.contains(u'$')) return Acceptable;
        QApplication::beep();
        return Invalid;
    }
};

// The sheet's view: what is typed in an open cell is taken before a save or a print.
class PensionPayView : public QTableView {
  public:
    using QTableView::QTableView;
    void commitOpenEditor() {
        if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
    }
};

class PensionPayDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const int r = index.row(), c = index.column();
        if (r == M::PercentRow && c == M::RightAmount) {
            auto* box = new QComboBox(parent);
            box->addItems(M::Percentages());
            // The choice counts at once, as a choice in a list does.
            connect(box, &QComboBox::activated, this, [this, box] {
                auto* self = const_cast<PensionPayDelegate*>(this);
                emit self->commitData(box);
                emit self->closeEditor(box);
            });
            return box;
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (M::IsPackedCell(r, c)) edit->setValidator(new NoSeparatorValidator(edit));
        if (M::IsTypedAmountCell(r, c)) MakeAmountBox(edit);
        if (M::IsMonthCell(r, c)) edit->installEventFilter(new BoxKeyFilter(kDigitsAndPoint, true, edit));
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString().trimmed()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            if (box->currentIndex() >= 0) model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int r = index.row(), c = index.column();
        if (r < M::PersonRow || r == M::HeadingRow) {
            option->backgroundBrush = QColor(0xe8, 0xee, 0xf6);
            option->font.setBold(true);
        } else if (M::IsComputedCell(r, c)) {
            option->backgroundBrush = QColor(0xff, 0xf6, 0xd5);
        } else if (r == M::PercentRow && c == M::RightAmount) {
            option->backgroundBrush = QColor(0xea, 0xf5, 0xea);
        }
    }
};

} // namespace

FrmTxsp::FrmTxsp(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(u"离退休人员工资编辑及打印"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    m_model = new M(this);
    m_tabs = new QTabWidget(this);

    auto* page = new QWidget(m_tabs);
    auto* bar = new QHBoxLayout;
    m_year = new QLineEdit(page);
    m_year->setMaxLength(4);
    m_year->setFixedWidth(56);
    MakeNumberBox(m_year);
    m_number = new QLineEdit(page);
    m_number->setFixedWidth(56);
    MakeNumberBox(m_number);
    bar->addWidget(m_year);
    bar->addWidget(new QLabel(u"字第"_s, page));
    bar->addWidget(m_number);
    bar->addWidget(new QLabel(u"(保存后不可更改)"_s, page));
    bar->addStretch();
    m_save = new QPushButton(u"保存该表"_s, page);
    m_notice = new QPushButton(u"打印通知单"_s, page);
    m_approval = new QPushButton(u"打印审批表"_s, page);
    for (QPushButton* b : {m_save, m_notice, m_approval})
        bar->addWidget(b);

    m_view = new PensionPayView(page);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new PensionPayDelegate(m_view));
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setColumnHidden(0, true);
    // A cell's text stays on its line: a caption or a unit's name broken inside its word reads
    // as two words. The columns widen for the texts instead (fitSheet).
    m_view->setWordWrap(false);
    for (int r = 0; r < M::Rows; ++r)
        m_view->setRowHeight(r, kRowHeight);
    for (const M::Span& s : M::Spans())
        m_view->setSpan(s.row, s.column, s.rows, s.columns);

    auto* pl = new QVBoxLayout(page);
    pl->addLayout(bar);
    pl->addWidget(m_view);
    m_tabs->addTab(page, u"通知单及审批表"_s);

    // The second page is a grid nothing fills; it takes no typing, since none would be stored.
    m_changes = new QTableWidget(12, 8, m_tabs);
    m_changes->setToolTip(u"默认为称职或合格"_s);
    m_changes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabs->addTab(m_changes, u"离退休工资变动表"_s);

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_tabs);

    connect(m_year, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->setYear(t); });
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->setNumber(t); });
    connect(m_save, &QPushButton::clicked, this, &FrmTxsp::save);
    connect(m_notice, &QPushButton::clicked, this, &FrmTxsp::PrintNotice);
    connect(m_approval, &QPushButton::clicked, this, &FrmTxsp::PrintApproval);
    connect(m_model, &M::stateChanged, this, &FrmTxsp::showState);
    // A longer text typed in widens its column as one read from the file does.
    connect(m_model, &M::dataChanged, this, &FrmTxsp::fitSheet);

    try {
        m_model->open(m_ctx.db, m_ctx.state.DialogValue2.trimmed(),
                      QString::number(m_ctx.clock.today().year()));
    } catch (const DbError& e) {
        m_ctx.notifier.message(u"提示信息"_s, e.clerkText(), MsgIcon::Warning);
    }
    m_year->setText(m_model->year());
    // A proposed number beyond 9999 is shown whole.
    m_number->setMaxLength(std::max<int>(4, int(m_model->number().size())));
    m_number->setText(m_model->number());
    fitSheet();
    showState();
}

void FrmTxsp::fitSheet() {
    QList<int> designed;
    for (int c = 0; c < M::Columns; ++c)
        designed << int(kWidths[c] * kWiden);
    auto fit = [&](int widest) {
        const QList<int> widths = WidenColumnsToTexts(m_view, designed, widest);
        int width = 2;
        for (int c = 1; c < M::Columns; ++c)
            width += widths.value(c);
        m_view->setFixedSize(width, kRowHeight * M::Rows + 2);
        // The widgets around the sheet learn its size now, not once their own layouts run.
        for (QWidget* w = m_view->parentWidget(); w && w != this; w = w->parentWidget())
            w->updateGeometry();
        return width;
    };
    const int width = fit(INT_MAX);
    // The sheet keeps to the screen beside the window's own margins: a long unit's name shows
    // cut in its cell, whole in the cell's editor, and every amount and button stays in view.
    // Once the window is open, a longer text widens it only as far as the screen reaches where
    // it stands.
    const int most = RoomToGrow(this).width() - (sizeHint().width() - width);
    if (width > most) fit(most - 2);
    // The window is as large as the sheet it shows, no larger.
    setFixedSize(sizeHint());
}

void FrmTxsp::reject() {
    static_cast<PensionPayView*>(m_view)->commitOpenEditor();
    if (m_model->hasUnsavedEdits() &&
        !m_ctx.notifier.ask(u"提示信息"_s, u"工资表已修改，尚未保存。确定不保存就关闭吗？"_s,
                            MsgButtons::OkCancel, MsgIcon::Question))
        return;
    QDialog::reject();
}

void FrmTxsp::showState() {
    m_save->setEnabled(m_model->saveEnabled());
    m_year->setEnabled(m_model->yearAndNumberEditable());
    m_number->setEnabled(m_model->yearAndNumberEditable());
    // The forms go out through the form output; without one they cannot be printed at all.
    m_notice->setEnabled(m_ctx.forms != nullptr);
    m_approval->setEnabled(m_ctx.forms != nullptr);
}

void FrmTxsp::save() {
    static_cast<PensionPayView*>(m_view)->commitOpenEditor();
    std::optional<QString> refused;
    try {
        refused = m_model->save(m_ctx.db);
    } catch (const DbError& e) {
        m_ctx.notifier.message(u"提示信息"_s, e.clerkText(), MsgIcon::Warning);
        return;
    }
    if (refused) {
        m_ctx.notifier.notice(*refused);
        return;
    }
    m_year->setText(m_model->year());
    m_number->setText(m_model->number());
}

bool FrmTxsp::mayPrint() {
    static_cast<PensionPayView*>(m_view)->commitOpenEditor();
    if (m_model->mayPrint()) return true;
    m_ctx.notifier.notice(u"请先保存再打印！"_s);
    return false;
}

void FrmTxsp::PrintNotice() {
    printForm(true);
}

void FrmTxsp::PrintApproval() {
    printForm(false);
}

void FrmTxsp::printForm(bool notice) {
    if (!m_ctx.forms || !mayPrint()) return;
    const QString folder = QDir(m_ctx.folder).filePath(u"cel"_s);
    Form sheet;
    try {
        sheet = LoadTemplate(notice ? retirees::NoticeTemplate(folder) : retirees::ApprovalTemplate(folder));
        if (notice)
            retirees::FillNotice(sheet, *m_model, m_ctx.clock.today());
        else
            retirees::FillApproval(sheet, *m_model, m_ctx.clock.today());
    } catch (const FormError& e) {
        m_ctx.notifier.message(u"系统提示"_s, e.text(), MsgIcon::Warning);
        return;
    }
    m_ctx.forms->preview(sheet);
}

} // namespace kav
