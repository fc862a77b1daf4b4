/*
 * A modal six-tab dialog that shows one person held by editing::PersonEditor and hands the clerk's
 * typing back to it. The constructor builds every page first, registering each box, combo and
 * check box by name and each list in tab order. It then opens the editor and copies its details
 * and list rows into the widgets. Each button forwards to the editor. When the editor reports
 * success, the window empties the form, copies the editor's rows into the list and puts focus back
 * on the page's first field. Three flags are shared: m_shownTab and m_revertingTab keep tab
 * switching from re-entering tabChanged, and m_fillingSalary holds back the 合计 recalculation while
 * the salary boxes are being filled.
 */
#include "FrmRyEdit.h"

#include "BoxFilters.h"
#include "EnterMovesFocus.h"
#include "EscapeKeepsOpen.h"
#include "RecordGrid.h"
#include "Vocabulary.h"
#include "WindowSize.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kav {

using namespace Qt::StringLiterals;
using editing::SalaryForm;

namespace {

// The lists of this window only show: their rows come from the editor, nothing is stored
// through them.
class ShownRows : public gridlogic::GridSource {
  public:
    // The grid's own loading brings in no rows. fillList pushes the editor's rows in through
    // setRows instead.
    std::vector<gridlogic::LoadedRow> load() override { return {}; }
};

// A box that takes only the characters given; a refused key beeps.
void FilterBox(const QString& allowed, bool onePoint, QLineEdit* box) {
    // The filter is created with the box as its parent, so it is destroyed together with the box.
    box->installEventFilter(new BoxKeyFilter(allowed, onePoint, box));
}

// Converts the rows one for one, so an empty list of rows gives an empty list of grid rows.
QList<GridRow> GridRows(const QList<QStringList>& rows) {
    QList<GridRow> out;
    for (const QStringList& r : rows)
        out << GridRow(r);
    return out;
}

// Notes are word-wrapped labels with dark blue text (0, 0, 192), used on tab 0 and under the
// lists.
QLabel* Note(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 192));
    l->setPalette(p);
    return l;
}

// The object name is what button() finds through findChild. The captions 新增, 保存 and 删除 repeat on
// three tabs, so each tab's buttons get distinct names such as 学历新增 and 考核新增.
QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Editable with NoInsert, so typed text is never added to the item list. It starts with no
// selection and empty text, so a fresh form shows a blank box rather than the first item.
QComboBox* Combo(const QStringList& items, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

// The buttons of a form in the order Enter and Tab reach them from its last field: 保存 first,
// so that Enter at the end of a row stores it rather than 新增 emptying it.
void FormButtonOrder(QWidget* lastField, const QList<QWidget*>& buttons) {
    // Chains setTabOrder from the last field through each button in turn. For example, education's
    // {save, add, del} gives 套改学年, then 保存, then 新增, then 删除.
    QWidget* before = lastField;
    for (QWidget* b : buttons) {
        QWidget::setTabOrder(before, b);
        before = b;
    }
}

// findText gives -1 for a text that is not among the items, which clears the selection.
// setEditText then still shows the text, so a stored value outside the vocabulary appears as it
// is, and an empty text empties the box.
void SetCombo(QComboBox* c, const QString& text) {
    c->setCurrentIndex(c->findText(text));
    c->setEditText(text);
}

} // namespace

// The pages must exist before the editor is opened, because showDetails and fillLists write into
// the widgets the build functions create.
FrmRyEdit::FrmRyEdit(UiContext& ctx, const QString& personKey, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_editor(ctx.db, ctx.state, ctx.notifier, ctx.clock) {
    setObjectName(u"frmryedit"_s);
    setWindowTitle(u"人员编辑"_s);
    // Only a title and a close button, with no minimise or maximise hints.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // Nothing is saved on closing, so only the close button closes: Esc drops no typing.
    EscapeKeepsOpen::install(this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"XTab1"_s);
    // The tabs are added in the order of the Tab values (DetailsTab through SalaryEditTab).
    // setCurrentIndex, tabChanged and list() all treat a Tab as a page index.
    m_tabs->addTab(buildDetails(), u"基本信息"_s);
    m_tabs->addTab(buildEducation(), u"学     历"_s);
    m_tabs->addTab(buildAppraisals(), u"年度考核"_s);
    m_tabs->addTab(buildCareer(), u"职务简历"_s);
    m_tabs->addTab(buildSalaryList(), u"工资记录"_s);
    m_tabs->addTab(buildSalaryEdit(), u"单条工资编辑"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_tabs);
    // Wide enough for the salary history's columns where the screen is; on a smaller one the
    // list scrolls sideways and every button stays in view.
    ResizeWithinScreen(this, QSize(1120, 620));
    // Connected only after the pages are added, so the change to page 0 that the first addTab
    // causes never reaches tabChanged.
    connect(m_tabs, &QTabWidget::currentChanged, this, &FrmRyEdit::tabChanged);

    // An empty key opens a new person. showDetails and fillLists then read what the editor holds
    // after opening.
    m_editor.open(personKey);
    showDetails();
    fillLists();
    m_tabs->setCurrentIndex(DetailsTab);
    m_boxes.value(u"姓名"_s)->setFocus();
}

FrmRyEdit::~FrmRyEdit() = default;

// ---- building ----

QLineEdit* FrmRyEdit::box(const char* name, QWidget* parent) {
    // Every line edit made here is both registered under its object name, which is how all later
    // code finds it, and put into the Enter chain.
    auto* b = new QLineEdit(parent);
    const QString n = QString::fromUtf8(name);
    b->setObjectName(n);
    m_boxes.insert(n, b);
    watchEnter(b);
    return b;
}

void FrmRyEdit::watchEnter(QWidget* w) {
    w->installEventFilter(new EnterMovesFocus(w));
}

QWidget* FrmRyEdit::buildDetails() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    int row = 0;
    // Puts the label, right-aligned, in column 0 and the field in column 1, then moves to the next
    // grid row.
    auto addRow = [&](const QString& label, QWidget* field) {
        grid->addWidget(new QLabel(label, page), row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1);
        ++row;
    };
    addRow(u"姓    名:"_s, box("姓名", page));
    {
        // Both radio buttons share this parent widget, so Qt's auto-exclusivity lets only one of
        // them be checked.
        auto* sexes = new QWidget(page);
        auto* h = new QHBoxLayout(sexes);
        h->setContentsMargins(0, 0, 0, 0);
        m_male = new QRadioButton(u"男"_s, sexes);
        m_female = new QRadioButton(u"女"_s, sexes);
        h->addWidget(m_male);
        h->addWidget(m_female);
        // The choice is one field of the Enter chain, like the boxes around it.
        watchEnter(m_male);
        watchEnter(m_female);
        h->addStretch();
        addRow(u"性别:"_s, sexes);
    }
    MakeMonthBox(box("出生年月", page));
    addRow(u"出生年月:"_s, m_boxes.value(u"出生年月"_s));
    {
        auto* holder = new QWidget(page);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(box("高套低套", holder));
        QPushButton* choose = Button(u":"_s, u"Command1"_s, holder);
        choose->setFixedWidth(28);
        // Without the dialog the code can still be typed; the button stays off.
        choose->setEnabled(bool(m_ctx.windows.placement));
        connect(choose, &QPushButton::clicked, this, &FrmRyEdit::choosePlacement);
        h->addWidget(choose);
        addRow(u"高套低套:"_s, holder);
    }
    MakeAmountBox(box("套改前工资", page));
    addRow(u"套改前工资:"_s, m_boxes.value(u"套改前工资"_s));
    // Allows a minus sign so that 更改工龄 can be negative. No point is allowed.
    FilterBox(u"-0123456789"_s, false, box("更改工龄", page));
    addRow(u"更改工龄:"_s, m_boxes.value(u"更改工龄"_s));
    MakeNumberBox(box("扣减年限", page));
    addRow(u"扣减/间断工作年限:"_s, m_boxes.value(u"扣减年限"_s));
    m_acting = new QCheckBox(u"代理人员"_s, page);
    m_acting->setObjectName(u"Check3"_s);
    watchEnter(m_acting);
    // The check box takes column 1 of its own row with no label, so the row counter is advanced by
    // hand rather than through addRow.
    grid->addWidget(m_acting, row++, 1);
    m_actingFrame = new QGroupBox(page);
    m_actingFrame->setObjectName(u"Frame4"_s);
    {
        auto* g = new QGridLayout(m_actingFrame);
        g->addWidget(new QLabel(u"代理时间:"_s, m_actingFrame), 0, 0, Qt::AlignRight);
        g->addWidget(box("代理时间", m_actingFrame), 0, 1);
        g->addWidget(new QLabel(u"聘用时间:"_s, m_actingFrame), 1, 0, Qt::AlignRight);
        g->addWidget(box("聘用时间", m_actingFrame), 1, 1);
        MakeMonthBox(m_boxes.value(u"代理时间"_s));
        MakeMonthBox(m_boxes.value(u"聘用时间"_s));
    }
    grid->addWidget(m_actingFrame, row++, 1);
    // Ticking or unticking 代理人员 enables or disables the two acting dates together.
    connect(m_acting, &QCheckBox::toggled, m_actingFrame, &QWidget::setEnabled);
    addRow(u"身份证号:"_s, box("身份证号", page));
    addRow(u"银行账号:"_s, box("银行账号", page));
    grid->setColumnMinimumWidth(1, 300);

    // The tab order follows the fields from top to bottom; Enter follows it.
    QList<QWidget*> order = {m_boxes.value(u"姓名"_s),
                             m_male,
                             m_female,
                             m_boxes.value(u"出生年月"_s),
                             m_boxes.value(u"高套低套"_s),
                             m_boxes.value(u"套改前工资"_s),
                             m_boxes.value(u"更改工龄"_s),
                             m_boxes.value(u"扣减年限"_s),
                             m_acting,
                             m_boxes.value(u"代理时间"_s),
                             m_boxes.value(u"聘用时间"_s),
                             m_boxes.value(u"身份证号"_s),
                             m_boxes.value(u"银行账号"_s)};
    // Links each field to the next, so Tab and Enter run from 姓名 down to 银行账号 without skipping the
    // sex choice.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    auto* notes = new QVBoxLayout;
    notes->addWidget(Note(u"*基本信息录入完毕后，点下一步，即可进行学历、考核、简历的输入。"_s, page));
    notes->addWidget(Note(u"*套改前工资只为生成套改时的增资额，没有参加套改人员可不填。"_s, page));
    auto* buttons = new QHBoxLayout;
    QPushButton* add = Button(u"新增人员"_s, u"新增人员"_s, page);
    QPushButton* save = Button(u"保存/下一步"_s, u"保存下一步"_s, page);
    save->setToolTip(u"保存基本信息"_s);
    // Enter from the last field reaches the save, never 新增人员, which would empty the fields.
    FormButtonOrder(m_boxes.value(u"银行账号"_s), {save, add});
    connect(add, &QPushButton::clicked, this, &FrmRyEdit::startNewPerson);
    connect(save, &QPushButton::clicked, this, &FrmRyEdit::saveDetails);
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(save);
    buttons->addStretch();

    // The field grid is centred between stretches, the notes sit under it, and the buttons are
    // pushed to the bottom of the page.
    auto* outer = new QVBoxLayout(page);
    auto* centre = new QHBoxLayout;
    centre->addStretch();
    centre->addLayout(grid);
    centre->addStretch();
    outer->addLayout(centre);
    outer->addLayout(notes);
    outer->addStretch();
    outer->addLayout(buttons);
    return page;
}

RecordGrid* FrmRyEdit::makeList(const QList<std::pair<QString, double>>& columns, int markerWidth,
                                int checkColumn, int headerLines) {
    // Builds a list that only shows rows. Each list gets its own ShownRows source, and its
    // messages go through the notifier.
    auto* grid = new RecordGrid(std::make_unique<ShownRows>(), m_ctx.notifier);
    QList<GridColumn> cols;
    // The leading 0 weights the grid's column ahead of the given ones, so weights has one entry
    // more than columns.
    QList<double> weights = {0};
    double sum = 0;
    for (const auto& [header, weight] : columns) {
        // checkColumn counts from 1. For example, education passes 4, so its fourth column 套改学年
        // becomes a check column, and career and the salary list pass 5 for their 非领导 column.
        GridColumn c(header, cols.size() + 1 == checkColumn ? ColumnKind::Check : ColumnKind::Text);
        c.locked = true;
        cols << c;
        weights << weight;
        sum += weight;
    }
    grid->setColumns(cols, headerLines);
    grid->setEditingPattern(false);
    // Widths keep their proportions at any size; the margin leaves room for the scroll bar.
    const ColumnWidths widths{sum * (markerWidth > 0 ? 1.08 : 1.03), 15, weights, markerWidth};
    grid->setWidths(widths, widths);
    // Starts empty. fillList fills the list once the editor has rows.
    grid->setRows({});
    return grid;
}

namespace {
// A tab of a list beside its form, the buttons under the form and the notes under the list.
QWidget* ListAndForm(RecordGrid* list, QGridLayout* form, const QList<QPushButton*>& buttons,
                     const QStringList& notes, QWidget* page) {
    // The list with its notes takes three parts of the width, and the framed form with its buttons
    // takes two.
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    left->addWidget(list, 1);
    for (const QString& n : notes)
        left->addWidget(Note(n, page));
    h->addLayout(left, 3);
    auto* right = new QVBoxLayout;
    auto* frame = new QGroupBox(page);
    frame->setLayout(form);
    right->addWidget(frame);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons)
        row->addWidget(b);
    right->addLayout(row);
    right->addStretch();
    h->addLayout(right, 2);
    return page;
}
} // namespace

QWidget* FrmRyEdit::buildEducation() {
    auto* page = new QWidget;
    RecordGrid* list =
        makeList({{u"毕业年月"_s, 80}, {u"学历"_s, 100}, {u"学制"_s, 80}, {u"套改学年"_s, 60}}, 18, 4);
    list->setDrawsPencil(true);
    // m_lists is filled in tab order (education, appraisals, career, salary list), which list()
    // relies on.
    m_lists << list;
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(u"毕业年月:"_s), 0, 0);
    MakeMonthBox(box("毕业年月", page));
    form->addWidget(m_boxes.value(u"毕业年月"_s), 0, 1);
    form->addWidget(new QLabel(u"学    历:"_s), 1, 0);
    m_combos.insert(u"学历"_s, Combo(vocab::EducationLevelTexts(), page));
    form->addWidget(m_combos.value(u"学历"_s), 1, 1);
    form->addWidget(new QLabel(u"学    制:"_s), 2, 0);
    FilterBox(kDigitsAndPoint, true, box("学制", page));
    form->addWidget(m_boxes.value(u"学制"_s), 2, 1);
    form->addWidget(new QLabel(u"套改学年:"_s), 3, 0);
    m_checks.insert(u"套改学年"_s, new QCheckBox(page));
    form->addWidget(m_checks.value(u"套改学年"_s), 3, 1);
    watchEnter(m_combos.value(u"学历"_s));
    watchEnter(m_checks.value(u"套改学年"_s));
    QPushButton* add = Button(u"新增"_s, u"学历新增"_s, page);
    QPushButton* save = Button(u"保存"_s, u"学历保存"_s, page);
    QPushButton* del = Button(u"删除"_s, u"学历删除"_s, page);
    FormButtonOrder(m_checks.value(u"套改学年"_s), {save, add, del});
    // Empties the boxes first, then puts the tab into New mode, so a row chosen earlier is no
    // longer the one a save would change.
    connect(add, &QPushButton::clicked, this, [this] {
        clearEducationForm();
        m_editor.education().begin();
        focusPage(EducationTab);
    });
    // On a false result the form is left alone, so the clerk can correct the typing the editor
    // refused.
    connect(save, &QPushButton::clicked, this, [this] {
        if (m_editor.education().save(typedEducation())) formDone(EducationTab);
    });
    connect(del, &QPushButton::clicked, this, [this] {
        if (m_editor.education().remove()) formDone(EducationTab);
    });
    // When the editor returns no form, the boxes keep whatever is typed in them.
    auto enter = [this](int row) {
        if (auto f = m_editor.education().enter(row)) showEducationForm(*f);
    };
    connect(list, &RecordGrid::rowEntered, this, enter);
    // Clicks and keyboard row entry go through the same lambda, both with a 0-based view row.
    connect(list->view(), &QTableView::clicked, this, [enter](const QModelIndex& i) { enter(i.row()); });
    return ListAndForm(list, form, {add, save, del}, {}, page);
}

QWidget* FrmRyEdit::buildAppraisals() {
    auto* page = new QWidget;
    RecordGrid* list = makeList({{u"考核年度"_s, 100}, {u"考核结果"_s, 130}}, 0);
    m_lists << list;
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(u"考核年度:"_s), 0, 0);
    QLineEdit* year = box("考核年度", page);
    FilterBox(kDigitsAndPoint, false, year);
    // Completes the year as soon as focus leaves the box, so typedAppraisal and the save see the
    // completed year and not the digits typed.
    connect(year, &QLineEdit::editingFinished, this,
            [year] { year->setText(editing::CompleteAppraisalYear(year->text())); });
    form->addWidget(year, 0, 1);
    form->addWidget(new QLabel(u"考核结果:"_s), 1, 0);
    m_combos.insert(u"考核结果"_s, Combo(vocab::AppraisalResultTexts(), page));
    form->addWidget(m_combos.value(u"考核结果"_s), 1, 1);
    watchEnter(m_combos.value(u"考核结果"_s));
    QPushButton* add = Button(u"新增"_s, u"考核新增"_s, page);
    QPushButton* save = Button(u"保存"_s, u"考核保存"_s, page);
    QPushButton* del = Button(u"删除"_s, u"考核删除"_s, page);
    FormButtonOrder(m_combos.value(u"考核结果"_s), {save, add, del});
    connect(add, &QPushButton::clicked, this, [this] {
        clearAppraisalForm();
        m_editor.appraisals().begin();
        focusPage(AppraisalTab);
    });
    connect(save, &QPushButton::clicked, this, [this] {
        if (m_editor.appraisals().save(typedAppraisal())) formDone(AppraisalTab);
    });
    connect(del, &QPushButton::clicked, this, [this] {
        // The list is read again whether or not the row went.
        if (m_editor.appraisals().remove())
            formDone(AppraisalTab);
        else
            fillList(AppraisalTab);
    });
    auto enter = [this](int row) {
        if (auto f = m_editor.appraisals().enter(row)) showAppraisalForm(*f);
    };
    connect(list, &RecordGrid::rowEntered, this, enter);
    connect(list->view(), &QTableView::clicked, this, [enter](const QModelIndex& i) { enter(i.row()); });
    return ListAndForm(list, form, {add, save, del}, {u"*合格以上不需要录入。"_s}, page);
}

QWidget* FrmRyEdit::buildCareer() {
    auto* page = new QWidget;
    RecordGrid* list = makeList({{u"变化年月"_s, 60},
                                 {u"变化原因"_s, 70},
                                 {u"职务类别"_s, 60},
                                 {u"职务"_s, 70},
                                 {u"非领导"_s, 60},
                                 {u"岗位等级"_s, 60},
                                 {u"特殊岗位"_s, 60}},
                                0, 5);
    m_lists << list;
    auto* form = new QGridLayout;
    int row = 0;
    // The same label-and-field row builder as on tab 0, with the counter advanced inside the call.
    auto add = [&](const QString& label, QWidget* w) {
        form->addWidget(new QLabel(label), row, 0);
        form->addWidget(w, row++, 1);
    };
    MakeMonthBox(box("变化年月", page));
    add(u"变化年月:"_s, m_boxes.value(u"变化年月"_s));
    // The editor's reasons: the career grid's and the two fixed-salary kinds.
    m_combos.insert(u"变化原因"_s,
                    Combo(vocab::CareerReasonTexts() + QStringList{u"高定固1"_s, u"高定固2"_s}, page));
    add(u"变化原因:"_s, m_combos.value(u"变化原因"_s));
    m_combos.insert(u"职务类别"_s, Combo(vocab::StaffCategoryTexts(), page));
    add(u"职务类别:"_s, m_combos.value(u"职务类别"_s));
    // Starts with no posts. categoryChosen fills the list once a category is picked.
    m_combos.insert(u"职务"_s, Combo({}, page));
    add(u"职    务:"_s, m_combos.value(u"职务"_s));
    m_checks.insert(u"非领导"_s, new QCheckBox(page));
    add(u"非 领 导:"_s, m_checks.value(u"非领导"_s));
    FilterBox(kDigitsAndPoint, false, box("岗位等级", page));
    add(u"岗位等级:"_s, m_boxes.value(u"岗位等级"_s));
    m_combos.insert(u"特殊岗位"_s, Combo(vocab::SpecialPostTexts(), page));
    add(u"特殊岗位:"_s, m_combos.value(u"特殊岗位"_s));
    // Combos and check boxes do not pass through box(), so they join the Enter chain here.
    for (const char* c : {"变化原因", "职务类别", "职务", "特殊岗位"})
        watchEnter(m_combos.value(QString::fromUtf8(c)));
    watchEnter(m_checks.value(u"非领导"_s));
    // Only a category chosen from the list refills the posts; typing one leaves them.
    connect(m_combos.value(u"职务类别"_s), &QComboBox::activated, this, &FrmRyEdit::categoryChosen);

    QPushButton* addButton = Button(u"新增"_s, u"简历新增"_s, page);
    QPushButton* save = Button(u"保存"_s, u"简历保存"_s, page);
    QPushButton* del = Button(u"删除"_s, u"简历删除"_s, page);
    QPushButton* calc = Button(u"计算工资"_s, u"计算工资"_s, page);
    FormButtonOrder(m_combos.value(u"特殊岗位"_s), {save, addButton, del, calc});
    connect(addButton, &QPushButton::clicked, this, [this] {
        clearCareerForm();
        m_editor.career().begin();
        focusPage(CareerTab);
    });
    connect(save, &QPushButton::clicked, this, [this] {
        if (m_editor.career().save(typedCareer())) formDone(CareerTab);
    });
    connect(del, &QPushButton::clicked, this, [this] {
        if (m_editor.career().remove()) formDone(CareerTab);
    });
    // 计算工资 runs the Pending compute, then compute() switches to the salary list.
    connect(calc, &QPushButton::clicked, this, [this] { compute(editing::PersonEditor::Compute::Pending); });
    auto enter = [this](int r) {
        if (auto f = m_editor.career().enter(r)) showCareerForm(*f);
    };
    connect(list, &RecordGrid::rowEntered, this, enter);
    connect(list->view(), &QTableView::clicked, this, [enter](const QModelIndex& i) { enter(i.row()); });
    return ListAndForm(list, form, {addButton, save, del, calc},
                       {u"* 没有试用期的，新参加工作请输入职务，否则不要输入。"_s,
                        u"* 2006.07月以前简历录完毕后一起计算,2006.07年后简历每次新增后都要计算。"_s,
                        u"* 重新核算分两种，请根据需要再选择。"_s},
                       page);
}

QWidget* FrmRyEdit::buildSalaryList() {
    auto* page = new QWidget;
    // Two header lines, and column 5 (非 领导) is drawn as a check column.
    RecordGrid* list = makeList({{u"变化原因"_s, 75},
                                 {u"执行年月"_s, 65},
                                 {u"职务类别"_s, 60},
                                 {u"职务"_s, 60},
                                 {u"非 领导"_s, 45},
                                 {u"特殊岗位"_s, 50},
                                 {u"级别"_s, 35},
                                 {u"档次"_s, 40},
                                 {u"职务(岗位)工资"_s, 60},
                                 {u"级别(薪级)工资"_s, 60},
                                 {u"教护10%"_s, 60},
                                 {u"津贴补贴"_s, 60},
                                 {u"房贴"_s, 60},
                                 {u"特殊津贴1"_s, 60},
                                 {u"特殊津贴2"_s, 60},
                                 {u"特殊津贴3"_s, 60},
                                 {u"边远津贴"_s, 60},
                                 {u"合计"_s, 60},
                                 {u"月增资"_s, 60}},
                                0, 5, 2);
    m_lists << list;
    QPushButton* after = Button(u"重新核算套改后工资"_s, u"重新核算套改后工资"_s, page);
    QPushButton* all = Button(u"重新核算全部工资"_s, u"重新核算全部工资"_s, page);
    QPushButton* edit = Button(u"编辑单条工资"_s, u"编辑单条工资"_s, page);
    connect(after, &QPushButton::clicked, this,
            [this] { compute(editing::PersonEditor::Compute::AfterReform); });
    connect(all, &QPushButton::clicked, this,
            [this] { compute(editing::PersonEditor::Compute::Everything); });
    connect(edit, &QPushButton::clicked, this, [this] {
        // Opens tab 5 only when the editor allows editing the chosen row. Otherwise the editor has
        // already said why and the list tab stays in view.
        if (m_editor.salary().mayEditChosen()) m_tabs->setCurrentIndex(SalaryEditTab);
    });
    // Entering or clicking a salary row chooses it, which fills the tab 5 boxes and turns the save
    // on or off.
    connect(list, &RecordGrid::rowEntered, this, &FrmRyEdit::chooseSalaryRow);
    connect(list->view(), &QTableView::clicked, this,
            [this](const QModelIndex& i) { chooseSalaryRow(i.row()); });
    auto* v = new QVBoxLayout(page);
    v->addWidget(list, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(after);
    row->addWidget(all);
    row->addWidget(edit);
    v->addLayout(row);
    return page;
}

QWidget* FrmRyEdit::buildSalaryEdit() {
    auto* page = new QWidget;
    auto* frame = new QGroupBox(u"选中一条工资记录后编辑、保存"_s, page);
    auto* g = new QGridLayout(frame);
    // Indexed by SalaryForm::Box, so the labels must keep the enum's order.
    const char* labels[SalaryForm::Count] = {
        "执行年月:",      "变化原因:",      "职务类别:", "职    务:",        "级    别:", "档次(薪级)",
        "职务(岗位)工资", "级别(薪级)工资", "教护10%:",  "津贴补贴绩效工资", "房   贴:",  "特殊津贴1:",
        "特殊津贴2:",     "特殊津贴3:",     "边远津贴:", "合    计:",        "增    资:"};
    for (int b = 0; b < SalaryForm::Count; ++b) {
        auto* e = new QLineEdit(frame);
        e->setObjectName(u"Text3_%1"_s.arg(b));
        watchEnter(e);
        m_salaryBoxes[size_t(b)] = e;
        // Two columns: the record's names on the left, the amounts on the right.
        const int column = b <= SalaryForm::GradeWage ? 0 : 2;
        // Boxes Month through GradeWage (0 to 7) take rows 0 to 7 of column 0. TeacherNurse
        // through Raise (8 to 16) restart at row 0 in column 2; for example, Housing (10) lands in
        // row 2.
        const int row = b <= SalaryForm::GradeWage ? b : b - SalaryForm::TeacherNurse;
        g->addWidget(new QLabel(QString::fromUtf8(labels[b]), frame), row, column, Qt::AlignRight);
        g->addWidget(e, row, column + 1);
        // Step and every box after it are amount boxes. Month, Reason, Category, Post and Level
        // take any text.
        if (b >= SalaryForm::Step) MakeAmountBox(e);
        // Any change, including typing in an amount box, recomputes 合计 from the boxes' current
        // texts.
        connect(e, &QLineEdit::textChanged, this, &FrmRyEdit::updateSalaryTotal);
    }
    // 执行年月 and 变化原因 identify the row and cannot be changed here.
    m_salaryBoxes[SalaryForm::Month]->setEnabled(false);
    m_salaryBoxes[SalaryForm::Reason]->setEnabled(false);
    // 合计 is always the sum shown; it is what the save writes.
    m_salaryBoxes[SalaryForm::Total]->setReadOnly(true);
    g->setColumnMinimumWidth(1, 180);
    g->setColumnMinimumWidth(3, 180);
    g->setHorizontalSpacing(12);
    m_salarySave = Button(u" 保 存"_s, u"工资保存"_s, page);
    // Stays off until a salary row is chosen. chooseSalaryRow and fillList turn it on from
    // hasChoice.
    m_salarySave->setEnabled(false);
    connect(m_salarySave, &QPushButton::clicked, this, &FrmRyEdit::saveSalary);
    auto* v = new QVBoxLayout(page);
    auto* centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(frame);
    centre->addStretch();
    v->addLayout(centre);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_salarySave);
    row->addStretch();
    v->addLayout(row);
    v->addStretch();
    return page;
}

// ---- access for tests ----

QLineEdit* FrmRyEdit::detailBox(const char* name) const {
    // detailBox and formBox both look in the single name map, so tab 0 boxes and form boxes need
    // distinct names.
    return m_boxes.value(QString::fromUtf8(name));
}
QLineEdit* FrmRyEdit::formBox(const char* name) const {
    return m_boxes.value(QString::fromUtf8(name));
}
QComboBox* FrmRyEdit::formCombo(const char* name) const {
    return m_combos.value(QString::fromUtf8(name));
}
QCheckBox* FrmRyEdit::formCheck(const char* name) const {
    return m_checks.value(QString::fromUtf8(name));
}
QPushButton* FrmRyEdit::button(const QString& objectName) const {
    return findChild<QPushButton*>(objectName);
}
RecordGrid* FrmRyEdit::list(Tab tab) const {
    // Tab 0 has no list, so a tab's list sits at index tab − 1. EducationTab (1) gives m_lists[0],
    // SalaryListTab (4) gives m_lists[3], and DetailsTab or SalaryEditTab give null.
    const int i = int(tab) - 1;
    return i >= 0 && i < m_lists.size() ? m_lists[i] : nullptr;
}
QLineEdit* FrmRyEdit::salaryBox(SalaryForm::Box b) const {
    return m_salaryBoxes[size_t(b)];
}

// ---- tab 0 ----

void FrmRyEdit::showDetails() {
    // Copies every detail the editor holds into its box, so what is shown after a save or a new
    // person is the editor's stored form and not the typing.
    const editing::PersonDetails& d = m_editor.details();
    auto set = [this](const char* name, const QString& text) {
        m_boxes.value(QString::fromUtf8(name))->setText(text);
    };
    set("姓名", d.name);
    set("出生年月", d.born);
    set("高套低套", d.placement);
    set("套改前工资", d.formerPay);
    set("更改工龄", d.changedService);
    set("扣减年限", d.deductedYears);
    set("代理时间", d.actingStart);
    set("聘用时间", d.actingConfirmed);
    set("身份证号", d.idNumber);
    set("银行账号", d.bankAccount);
    (d.female ? m_female : m_male)->setChecked(true);
    m_acting->setChecked(d.acting);
    // Set directly because setChecked with an unchanged value emits no toggled signal, so the
    // connection alone would leave the frame's state from the previous person.
    m_actingFrame->setEnabled(d.acting);
}

// The key comes from the editor's details, since no box on the page holds it.
editing::PersonDetails FrmRyEdit::typedDetails() const {
    editing::PersonDetails d;
    auto get = [this](const char* name) { return m_boxes.value(QString::fromUtf8(name))->text(); };
    d.key = m_editor.details().key;
    d.name = get("姓名");
    d.female = m_female->isChecked();
    d.born = get("出生年月");
    d.placement = get("高套低套");
    d.formerPay = get("套改前工资");
    d.changedService = get("更改工龄");
    d.deductedYears = get("扣减年限");
    d.acting = m_acting->isChecked();
    d.actingStart = get("代理时间");
    d.actingConfirmed = get("聘用时间");
    d.idNumber = get("身份证号");
    d.bankAccount = get("银行账号");
    return d;
}

void FrmRyEdit::saveDetails() {
    // On a refusal the typing stays in the boxes. On success the boxes show what was stored.
    if (!m_editor.saveDetails(typedDetails())) return;
    showDetails();
    // Moving to tab 1 runs tabChanged, which still asks mayLeaveDetails before tab 1 is kept.
    m_tabs->setCurrentIndex(EducationTab);
}

void FrmRyEdit::startNewPerson() {
    // With no unit chosen the editor changes nothing, so the boxes and lists stay as they are.
    if (!m_editor.newPerson()) return;
    showDetails();
    clearEducationForm();
    clearAppraisalForm();
    clearCareerForm();
    // Refills all four lists from the editor, which holds the new person's empty lists.
    fillLists();
    m_boxes.value(u"姓名"_s)->setFocus();
}

// The exchange with the placement dialog goes through AppState: DialogTag is set to gtdt and
// DialogValue to the current code, and the value is read back only if the tag is still gtdt
// afterwards.
void FrmRyEdit::choosePlacement() {
    if (!m_ctx.windows.placement) return;
    AppState& s = m_ctx.state;
    s.DialogTag = u"gtdt"_s;
    s.DialogValue = m_boxes.value(u"高套低套"_s)->text().trimmed();
    m_ctx.windows.placement(this);
    // The code reaches the staff row with the next 保存/下一步 only.
    if (s.DialogTag == u"gtdt"_s) m_boxes.value(u"高套低套"_s)->setText(s.DialogValue);
    // Both fields are cleared so that a later dialog does not find this exchange's tag or value.
    s.DialogTag.clear();
    s.DialogValue.clear();
}

void FrmRyEdit::tabChanged(int index) {
    // Set while this function or compute() changes the page itself, so the currentChanged that
    // setCurrentIndex emits is ignored.
    if (m_revertingTab) return;
    // Leaving tab 0 is checked only when tab 0 was the page shown. A refusal puts tab 0 back and
    // leaves m_shownTab unchanged.
    if (m_shownTab == DetailsTab && index != DetailsTab && !m_editor.mayLeaveDetails()) {
        m_revertingTab = true;
        m_tabs->setCurrentIndex(DetailsTab);
        m_revertingTab = false;
        return;
    }
    m_shownTab = index;
    // Each showing of a list tab puts it into New mode, so a save adds a row unless a row is
    // entered first.
    if (index == EducationTab) m_editor.education().begin();
    if (index == AppraisalTab) m_editor.appraisals().begin();
    if (index == CareerTab) m_editor.career().begin();
    // The page's first field takes the typing (on tabs 1 to 3 a new row is under way), whatever
    // had the focus on the page the last time it was shown.
    focusPage(Tab(index));
}

// ---- tabs 1 to 3 ----

void FrmRyEdit::fillList(Tab tab) {
    // Copies the editor's rows for the tab. Tabs 0 and 5 have no list and return early.
    QList<QStringList> rows;
    switch (tab) {
    case EducationTab:
        rows = m_editor.education().rows();
        break;
    case AppraisalTab:
        rows = m_editor.appraisals().rows();
        break;
    case CareerTab:
        rows = m_editor.career().rows();
        break;
    case SalaryListTab:
        rows = m_editor.salary().rows();
        // Keeps the tab 5 save button in step with whether the editor still has a chosen salary
        // row.
        m_salarySave->setEnabled(m_editor.salary().hasChoice());
        break;
    default:
        return;
    }
    RecordGrid* shown = list(tab);
    // Replaces every grid row with the editor's rows as they now stand.
    shown->setRows(GridRows(rows));
    // The grid keeps one placeholder row when it has none, for typing a first record; these
    // lists are typed into through their forms, so a person without records shows none.
    shown->view()->setRowHidden(0, rows.isEmpty());
}

// Refills the four lists in tab order, for opening a person or starting a new one.
void FrmRyEdit::fillLists() {
    for (Tab t : {EducationTab, AppraisalTab, CareerTab, SalaryListTab})
        fillList(t);
}

void FrmRyEdit::focusPage(Tab tab) {
    QWidget* first = nullptr;
    switch (tab) {
    case DetailsTab:
        first = m_boxes.value(u"姓名"_s);
        break;
    case EducationTab:
        first = m_boxes.value(u"毕业年月"_s);
        break;
    case AppraisalTab:
        first = m_boxes.value(u"考核年度"_s);
        break;
    case CareerTab:
        first = m_boxes.value(u"变化年月"_s);
        break;
    case SalaryListTab:
        // The list, not a compute button, so that a stray Enter computes nothing.
        first = list(SalaryListTab)->view();
        break;
    case SalaryEditTab:
        first = m_salaryBoxes[SalaryForm::Category];
        break;
    }
    // Qt::OtherFocusReason marks the focus as coming from code rather than from Tab or a click.
    if (first) first->setFocus(Qt::OtherFocusReason);
}

// Runs after a save or delete the editor accepted: the form is emptied, the list is refilled from
// the editor's reloaded rows, and focus returns to the first field.
void FrmRyEdit::formDone(Tab tab) {
    switch (tab) {
    case EducationTab:
        clearEducationForm();
        break;
    case AppraisalTab:
        clearAppraisalForm();
        break;
    case CareerTab:
        clearCareerForm();
        break;
    default:
        return;
    }
    fillList(tab);
    // The next row is typed into the emptied form, not onto the button just pressed.
    focusPage(tab);
}

// A value-initialised form has empty texts and false flags, so showing it empties every box, combo
// and check box of the tab.
void FrmRyEdit::clearEducationForm() {
    showEducationForm({});
}
void FrmRyEdit::clearAppraisalForm() {
    showAppraisalForm({});
}
void FrmRyEdit::clearCareerForm() {
    showCareerForm({});
}

void FrmRyEdit::showEducationForm(const editing::EducationForm& f) {
    m_boxes.value(u"毕业年月"_s)->setText(f.month);
    SetCombo(m_combos.value(u"学历"_s), f.level);
    m_boxes.value(u"学制"_s)->setText(f.years);
    m_checks.value(u"套改学年"_s)->setChecked(f.counts);
}

void FrmRyEdit::showAppraisalForm(const editing::AppraisalForm& f) {
    m_boxes.value(u"考核年度"_s)->setText(f.year);
    SetCombo(m_combos.value(u"考核结果"_s), f.result);
}

void FrmRyEdit::showCareerForm(const editing::CareerForm& f) {
    m_boxes.value(u"变化年月"_s)->setText(f.month);
    SetCombo(m_combos.value(u"变化原因"_s), f.reason);
    SetCombo(m_combos.value(u"职务类别"_s), f.category);
    SetCombo(m_combos.value(u"职务"_s), f.post);
    m_checks.value(u"非领导"_s)->setChecked(f.nonLeader);
    m_boxes.value(u"岗位等级"_s)->setText(f.postGrade);
    SetCombo(m_combos.value(u"特殊岗位"_s), f.specialPost);
}

// The values are given in the field order of EducationForm (month, level, years, counts).
// currentText of an editable combo is its edit text, so typed values outside the list count too.
editing::EducationForm FrmRyEdit::typedEducation() const {
    return {m_boxes.value(u"毕业年月"_s)->text(), m_combos.value(u"学历"_s)->currentText(),
            m_boxes.value(u"学制"_s)->text(), m_checks.value(u"套改学年"_s)->isChecked()};
}

editing::AppraisalForm FrmRyEdit::typedAppraisal() const {
    return {m_boxes.value(u"考核年度"_s)->text(), m_combos.value(u"考核结果"_s)->currentText()};
}

// Follows CareerForm's field order. Reordering the struct would silently swap the values here.
editing::CareerForm FrmRyEdit::typedCareer() const {
    return {m_boxes.value(u"变化年月"_s)->text(),         m_combos.value(u"变化原因"_s)->currentText(),
            m_combos.value(u"职务类别"_s)->currentText(), m_combos.value(u"职务"_s)->currentText(),
            m_checks.value(u"非领导"_s)->isChecked(),     m_boxes.value(u"岗位等级"_s)->text(),
            m_combos.value(u"特殊岗位"_s)->currentText()};
}

// Fires only on a choice from the list. A category that does not parse as known leaves the posts
// as they are.
void FrmRyEdit::categoryChosen() {
    const vocab::StaffCategory c =
        vocab::ParseStaffCategoryTrimmed(m_combos.value(u"职务类别"_s)->currentText());
    if (!vocab::IsKnown(c)) return;
    // A post of the category left behind must not be stored with the new one.
    QComboBox* posts = m_combos.value(u"职务"_s);
    posts->clear();
    posts->addItems(vocab::PostsOf(c));
    // An empty text clears the selection and the edit text, so no post is preselected for the new
    // category.
    SetCombo(posts, QString());
}

// ---- tabs 4 and 5 ----

void FrmRyEdit::chooseSalaryRow(int row) {
    // A row out of range ends the choice and shows nothing, and the save button then goes off with
    // it.
    if (auto f = m_editor.salary().choose(row)) showSalaryForm(*f);
    m_salarySave->setEnabled(m_editor.salary().hasChoice());
}

void FrmRyEdit::showSalaryForm(const SalaryForm& f) {
    // Holds back the per-box recalculation while all seventeen boxes are set, so 合计 is computed
    // once, from the full row, at the end.
    m_fillingSalary = true;
    for (int b = 0; b < SalaryForm::Count; ++b)
        m_salaryBoxes[size_t(b)]->setText(f.boxes[size_t(b)]);
    m_fillingSalary = false;
    updateSalaryTotal();
}

// Reads all seventeen boxes in Box order, 合计 included.
SalaryForm FrmRyEdit::typedSalary() const {
    SalaryForm f;
    for (int b = 0; b < SalaryForm::Count; ++b)
        f.boxes[size_t(b)] = m_salaryBoxes[size_t(b)]->text();
    return f;
}

void FrmRyEdit::updateSalaryTotal() {
    // Returns while showSalaryForm is filling the boxes, since a total computed from a half-filled
    // row would mix two rows.
    if (m_fillingSalary) return;
    QLineEdit* total = m_salaryBoxes[SalaryForm::Total];
    const QString sum = editing::SalaryFormTotal(typedSalary());
    // Writing only on a change stops the loop: the textChanged from setting 合计 runs this once
    // more, finds the same sum and writes nothing.
    if (total->text() != sum) total->setText(sum);
}

void FrmRyEdit::saveSalary() {
    // The list is refilled whether or not the save went through, since the editor may have
    // reloaded it after finding the row gone.
    const bool saved = m_editor.salary().save(typedSalary());
    fillList(SalaryListTab);
    // The boxes stay as they were, for a look at what was written.
    if (saved) m_salarySave->setEnabled(false);
}

// The compute result is not checked: the list is refilled and shown either way.
void FrmRyEdit::compute(editing::PersonEditor::Compute what) {
    // One person's computation takes milliseconds, even over a whole career: no wait to draw (a
    // wait scope would only cost a redraw of every window before it starts).
    m_editor.compute(what);
    fillList(SalaryListTab);
    // The switch is made under the guard, so tabChanged neither asks to leave tab 0 nor starts a
    // new row. m_shownTab is therefore set by hand.
    m_revertingTab = true;
    m_tabs->setCurrentIndex(SalaryListTab);
    m_revertingTab = false;
    m_shownTab = SalaryListTab;
    focusPage(SalaryListTab);
}

} // namespace kav
