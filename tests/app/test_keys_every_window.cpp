// Keys and the wheel in every window of the program, as a clerk meets them: Enter in a text box,
// list, tree, grid, check box, option or drop-down box presses no button (the login alone has a
// button of its own that Enter presses, 登陆), the wheel over a drop-down box whose list is not
// shown open changes nothing, and Up or Down in a table's cell stores the cell and closes its
// editor, so the next thing typed starts the cell afresh.
#include "EveryPage.h"
#include "FormPreview.h"
#include "FrmAbout.h"
#include "FrmChangePWD.h"
#include "FrmCydr.h"
#include "FrmDwbj.h"
#include "FrmDwxz.h"
#include "FrmEditRy.h"
#include "FrmGlist.h"
#include "FrmGtdt.h"
#include "FrmJt.h"
#include "FrmLogin.h"
#include "FrmLt.h"
#include "FrmMain.h"
#include "FrmPrint.h"
#include "FrmRsdl.h"
#include "FrmRyEdit.h"
#include "FrmRydd.h"
#include "FrmRylist.h"
#include "FrmSj.h"
#include "FrmSjdc.h"
#include "FrmSjdr.h"
#include "FrmSystem.h"
#include "FrmTl.h"
#include "FrmTxsp.h"
#include "FrmTxtx.h"
#include "MouseWheel.h"
#include "PrintList.h"
#include "RecordGrid.h"
#include "SheetImportPage.h"
#include "TemplateLoader.h"
#include "UiFixture.h"
#include "UnitTree.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

// A unit with two persons who have records of every kind, and a retiree.
struct Office : UiFixture {
    Office() {
        AddUnit(db(), "1", QStringLiteral("财政局"));
        for (const auto& [key, name] : {std::pair{"00001", "张三"}, std::pair{"00002", "李四"}})
            PersonBuilder(db(), QString::fromUtf8(key))
                .unit("1", QStringLiteral("财政局"))
                .name(QString::fromUtf8(name))
                .born("1970.05")
                .started("1990.07")
                .category("事业专技", "副高级")
                .staff({{"性别", "男"}})
                .education("1990.07", "本科")
                .appraisal("2020", "称职")
                .career("1990.07", "新参加工作", "事业专技", "副高级")
                .salary("2020.01", "正常晋级",
                        {{"职务类别", "事业专技"}, {"职务", "副高级"}, {"房贴", "100"}, {"合计", "3000"}})
                .save();
        InsertRow(db(), "txb",
                  {{"序号", "90001"},
                   {"单位编号", "1"},
                   {"所属单位", QStringLiteral("财政局")},
                   {"姓名", QStringLiteral("王五")},
                   {"性别", QStringLiteral("女")},
                   {"出生年月", "1950.12"},
                   {"职务类别", QStringLiteral("事业专技")},
                   {"职务", QStringLiteral("副高级")},
                   {"离退类别", QStringLiteral("退休")},
                   {"离退时间", "2010.12"}});
        state.CurrentUnitCode = "1";
        state.CurrentUnitName = QStringLiteral("财政局");
        state.DialogValue = "1";
        state.DialogValue2 = "90001";
        state.OperatorName = QStringLiteral("管理员");
        // A question asked by mistake deletes nothing.
        notifier.defaultAnswer = false;
    }
};

Form SmallSheet() {
    Form s = ParseTemplate(QStringLiteral("form 1\ngrid 3 2\nheader-rows 1\npattern-row 2\nfont 宋体 10\n"
                                          "cell 1 1 text=\"姓名\"\n"),
                           QStringLiteral("sheet.cel"));
    s.setText(2, 1, QStringLiteral("张三"));
    return s;
}

struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(Office&)> open;
    // The one button the window is designed to press on Enter from any of its fields.
    std::function<QAbstractButton*(QWidget*)> designedDefault;
    // A window of pictures and texts only, with nothing to type Enter in.
    bool fieldless = false;
    // A window with a table whose cells the clerk types in.
    bool typedTables = false;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

template <class W> std::function<std::unique_ptr<QWidget>(Office&)> Plain() {
    return [](Office& f) -> std::unique_ptr<QWidget> { return std::make_unique<W>(*f.ctx); };
}

// The allowance standards' editor with a standard of 2011.07 added: its grid holds a row for each
// post, the amounts to type.
std::function<std::unique_ptr<QWidget>(Office&)> Standard(const allowances::StandardKind& kind) {
    return [&kind](Office& f) -> std::unique_ptr<QWidget> {
        auto w = std::make_unique<FrmJt>(*f.ctx, kind);
        w->monthBox()->setText(u"2011.07"_s);
        if (w->documentList()) w->documentList()->setEditText(u"文1"_s);
        w->addButton()->click();
        return w;
    };
}

const WindowCase kWindows[] = {
    {"Login",
     [](Office& f) -> std::unique_ptr<QWidget> {
         auto w = std::make_unique<FrmLogin>(*f.ctx);
         w->load();
         return w;
     },
     [](QWidget* w) -> QAbstractButton* { return static_cast<FrmLogin*>(w)->cmdDL; }},
    {"Migration", Plain<FrmSj>(), {}},
    {"MainWindow",
     [](Office& f) -> std::unique_ptr<QWidget> {
         auto w = std::make_unique<FrmMain>(*f.ctx);
         w->load();
         w->resize(1024, 740);
         return w;
     },
     {},
     false,
     true},
    {"About", Plain<FrmAbout>(), {}},
    {"Settings", Plain<FrmSystem>(), {}, true},
    {"Password", Plain<FrmChangePWD>(), {}},
    {"PersonEditor",
     [](Office& f) -> std::unique_ptr<QWidget> { return std::make_unique<FrmRyEdit>(*f.ctx, "00001"); },
     {}},
    {"StaffList",
     [](Office& f) -> std::unique_ptr<QWidget> { return std::make_unique<FrmEditRy>(*f.ctx, nullptr); },
     {}},
    {"Placement", Plain<FrmGtdt>(), {}},
    {"Units", Plain<FrmDwbj>(), {}},
    {"UnitsAdding",
     [](Office& f) -> std::unique_ptr<QWidget> {
         auto w = std::make_unique<FrmDwbj>(*f.ctx);
         // Its boxes and lists open for typing.
         w->startAdd();
         return w;
     },
     {}},
    {"Legend", Plain<FrmTl>(), {}, true},
    {"UnitChooser", Plain<FrmDwxz>(), {}},
    {"UnitOrder", Plain<FrmGlist>(), {}},
    {"Transfer",
     [](Office& f) -> std::unique_ptr<QWidget> { return std::make_unique<FrmRydd>(*f.ctx, nullptr); },
     {}},
    {"StaffOrder", Plain<FrmRylist>(), {}},
    {"Allowances", Standard(allowances::StandardKind::Allowance()), {}, false, true},
    {"RemoteAllowances", Standard(allowances::StandardKind::RemoteArea()), {}, false, true},
    {"Statistics",
     [](Office& f) -> std::unique_ptr<QWidget> {
         auto w = std::make_unique<FrmSjdc>(*f.ctx);
         // Statistic 0, the one the clerk may type into, run over every unit: a line for each
         // person of the office.
         w->setAllUnits(true);
         w->chooseStatistic(0);
         w->start();
         return w;
     },
     {},
     false,
     true},
    {"Exchange",
     [](Office& f) -> std::unique_ptr<QWidget> {
         return std::make_unique<FrmSjdr>(*f.ctx, new SheetImportPage(*f.ctx, nullptr));
     },
     {}},
    {"ImportTool", Plain<FrmCydr>(), {}},
    {"Print", Plain<FrmPrint>(), {}},
    {"PrintCategories", Plain<FrmRsdl>(), {}},
    {"PrintList",
     [](Office& f) -> std::unique_ptr<QWidget> {
         return std::make_unique<PrintList>(*f.ctx, PageKind::Organ, QStringList{QStringLiteral("正常晋级")},
                                            "2024.01", "2024.03");
     },
     {}},
    {"Preview",
     [](Office& f) -> std::unique_ptr<QWidget> {
         return std::make_unique<FormPreview>(SmallSheet(), f.notifier);
     },
     {}},
    {"Retirees", Plain<FrmLt>(), {}, false, true},
    {"RetirementReminder", Plain<FrmTxtx>(), {}},
    {"PensionPay", Plain<FrmTxsp>(), {}, false, true},
};

void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Shows the window as the clerk gets it: shown, active, its own first steps done.
void ShowActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    (void)QTest::qWaitForWindowActive(w, 1000);
    if (auto* main = qobject_cast<FrmMain*>(w)) main->LoadUnitTree();
    Settle();
}

// Calls `look` on every page the window's tab widgets show, one page at a time.
void OnEveryPage(QWidget* window, const std::function<void(const QString& page)>& look) {
    kav::test::OnEveryPage(window, Settle, look);
}

QString Describe(const QWidget* w) {
    QString what = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) what += QLatin1Char(' ') + w->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) what += QLatin1Char(' ') + b->text();
    return what;
}

// The controls of the window the clerk can reach with Tab and type Enter in: everything that
// takes the focus but a push or tool button (Enter on a focused button presses it on purpose).
QList<QPointer<QWidget>> Fields(QWidget* window) {
    QList<QPointer<QWidget>> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || w->focusProxy()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
        if (!w->isVisibleTo(window) || !w->isEnabled()) continue;
        if (const auto* b = qobject_cast<QAbstractButton*>(w); b && !b->isCheckable()) continue;
        out << w;
    }
    return out;
}

// What a key or a wheel did beyond its field: buttons clicked, commands run, boxes and windows
// shown.
class Witness : public QObject {
  public:
    Witness(QWidget* window, RecordingNotifier& notifier) : m_window(window), m_notifier(notifier) {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (!b->isCheckable())
                connect(b, &QAbstractButton::clicked, this,
                        [this, b] { m_seen << u"clicked "_s + Describe(b); });
        for (QAction* a : window->findChildren<QAction*>())
            connect(a, &QAction::triggered, this, [this, a] { m_seen << u"ran "_s + a->text(); });
        // A window that opens over the one looked at is noted and closed at once.
        m_watch.setInterval(5);
        connect(&m_watch, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != m_window) {
                m_seen << u"opened "_s + modal->windowTitle();
                modal->close();
            }
        });
    }
    // Runs the action and says what it did beyond its field.
    QStringList during(const std::function<void()>& action) {
        m_seen.clear();
        const qsizetype boxes = m_notifier.entries.size();
        m_watch.start();
        action();
        Settle();
        m_watch.stop();
        for (qsizetype i = boxes; i < m_notifier.entries.size(); ++i)
            m_seen << u"box "_s + m_notifier.entries[i].text;
        if (!m_window->isVisible()) m_seen << QStringLiteral("window closed");
        return m_seen;
    }

  private:
    QWidget* m_window;
    RecordingNotifier& m_notifier;
    QTimer m_watch;
    QStringList m_seen;
};

class KeysInEveryWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(KeysInEveryWindow, EnterInAFieldPressesNoButton) {
    Office f;
    std::unique_ptr<QWidget> window = GetParam().open(f);
    ShowActive(window.get());
    ASSERT_TRUE(window->isVisible());
    QAbstractButton* designed =
        GetParam().designedDefault ? GetParam().designedDefault(window.get()) : nullptr;
    Witness witness(window.get(), f.notifier);
    QStringList problems;
    int fields = 0;
    OnEveryPage(window.get(), [&](const QString& page) {
        for (const QPointer<QWidget>& field : Fields(window.get())) {
            // A field an earlier Enter removed, hid or disabled is no longer there to type in.
            if (!field || !field->isVisibleTo(window.get()) || !field->isEnabled()) continue;
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
                field->setFocus(Qt::TabFocusReason);
                Settle();
                QWidget* typedIn = QApplication::focusWidget();
                if (!typedIn || typedIn->window() != window.get()) continue;
                ++fields;
                const QStringList did = witness.during([&] {
                    QTest::keyClick(typedIn, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                });
                if (designed) {
                    // The login presses its own button, from every field.
                    if (did.value(0) != u"clicked "_s + Describe(designed))
                        problems << page + u": "_s + Describe(typedIn) + u" → "_s + did.join(u"; ");
                } else if (!did.isEmpty()) {
                    problems << page + u": "_s + Describe(typedIn) + u" → "_s + did.join(u"; ");
                }
                if (!window->isVisible()) ShowActive(window.get());
            }
        }
    });
    EXPECT_EQ(fields > 0, !GetParam().fieldless);
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST_P(KeysInEveryWindow, TheWheelOverAClosedDropDownBoxChangesNothing) {
    Office f;
    std::unique_ptr<QWidget> window = GetParam().open(f);
    ShowActive(window.get());
    Witness witness(window.get(), f.notifier);
    QStringList problems;
    OnEveryPage(window.get(), [&](const QString& page) {
        for (QComboBox* box : window->findChildren<QComboBox*>()) {
            if (!box->isVisibleTo(window.get()) || !box->isEnabled()) continue;
            // From whatever the box shows, one of these notches would step to another item.
            const int index = box->currentIndex();
            const QString text = box->currentText();
            int changes = 0;
            const auto counted = QObject::connect(box, &QComboBox::currentIndexChanged, [&] { ++changes; });
            const auto chosen = QObject::connect(box, &QComboBox::activated, [&] { ++changes; });
            const QStringList did = witness.during([&] {
                for (int notches : {-1, 1, 1, -1})
                    Wheel(box, notches);
            });
            QObject::disconnect(counted);
            QObject::disconnect(chosen);
            if (changes > 0 || box->currentIndex() != index || box->currentText() != text || !did.isEmpty())
                problems << page + u": "_s + Describe(box) + u" showed "_s + text + u", shows "_s +
                                box->currentText() + u" "_s + did.join(u"; ");
        }
    });
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Every row of every table, a line each under its table's name: what a key may have changed.
QStringList Contents(Db& db) {
    QStringList out;
    for (const Row& table : db.query(u"select name from sqlite_master where type='table' order by name"_s)) {
        const QString name = table.text(u"name"_s);
        out << name;
        for (const Row& r : db.query(u"select * from \""_s + name + u"\" order by rowid"_s)) {
            QStringList values;
            for (int i = 0; i < r.size(); ++i)
                values << (r.at(i).isValid() ? r.at(i).toString() : u"\\N"_s);
            out << name + u": "_s + values.join(QLatin1Char('\t'));
        }
    }
    return out;
}

// The lines one list has and the other lacks, marked - and +.
QStringList Changes(const QStringList& before, const QStringList& after) {
    QStringList changes;
    for (const QString& line : before)
        if (!after.contains(line)) changes << u"- "_s + line;
    for (const QString& line : after)
        if (!before.contains(line)) changes << u"+ "_s + line;
    return changes;
}

// No window opens with the focus on a button that deletes, clears or overwrites: the Enter a
// clerk types as a window opens, to dismiss it or out of habit, with each question it brings
// answered as Enter answers a box, leaves every row as it was (the marks a merge left for the
// clerk to check among them).
TEST_P(KeysInEveryWindow, EnterOnWhatAWindowOpensWithChangesNoData) {
    Office f;
    f.db().exec(u"update dab set 任低一职='3'"_s);
    f.notifier.answersAsEnter = true;
    std::unique_ptr<QWidget> window = GetParam().open(f);
    ShowActive(window.get());
    // What the window itself stores as it opens (a person's order, a report category) is no key's.
    const QStringList before = Contents(f.db());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && focused->window() == window.get()) << "the window opens with nothing focused";
    const QString typedIn = Describe(focused);
    Witness witness(window.get(), f.notifier);
    const QStringList did = witness.during([&] { QTest::keyClick(focused, Qt::Key_Return); });
    const QStringList changes = Changes(before, Contents(f.db()));
    EXPECT_TRUE(changes.isEmpty()) << typedIn.toStdString() << " → " << did.join(u"; "_s).toStdString()
                                   << "\n"
                                   << changes.join(QLatin1Char('\n')).toStdString();
}

// A cell the clerk types in: editable, shown, not a check box, not under another cell's span.
bool TypedCell(QAbstractItemView* view, const QModelIndex& at) {
    const Qt::ItemFlags flags = at.flags();
    if (!(flags & Qt::ItemIsEditable) || !(flags & Qt::ItemIsEnabled) ||
        at.data(Qt::CheckStateRole).isValid())
        return false;
    if (const auto* table = qobject_cast<QTableView*>(view);
        table && (table->isColumnHidden(at.column()) || table->isRowHidden(at.row())))
        return false;
    view->scrollTo(at);
    return view->indexAt(view->visualRect(at).center()) == at;
}

// The rows of a table that hold a cell the clerk types in.
QList<int> TypedRows(QAbstractItemView* view) {
    QList<int> rows;
    const QAbstractItemModel* model = view->model();
    for (int r = 0; model && r < model->rowCount(view->rootIndex()); ++r)
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
            if (TypedCell(view, model->index(r, c, view->rootIndex()))) {
                rows << r;
                break;
            }
    return rows;
}

// The editor open in a cell of the table, with the keyboard focus.
QWidget* EditorIn(QAbstractItemView* view) {
    QWidget* focus = QApplication::focusWidget();
    return focus && view->viewport()->isAncestorOf(focus) ? focus : nullptr;
}

// The text box the clerk types in, of the open editor: a text box, or a drop-down box's own.
QLineEdit* TextBoxIn(QAbstractItemView* view) {
    QWidget* editor = EditorIn(view);
    auto* box = qobject_cast<QComboBox*>(editor);
    return box ? box->lineEdit() : qobject_cast<QLineEdit*>(editor);
}

// A drop-down box of its own items open in a cell, its list not shown.
QComboBox* ListIn(QAbstractItemView* view) {
    auto* box = qobject_cast<QComboBox*>(EditorIn(view));
    return box && !box->isEditable() ? box : nullptr;
}

// Opens the cell's editor as the clerk does: the cell made current (which opens it in a table
// that edits its current cell), then F2, or a double click where the table takes no F2.
void OpenEditor(QAbstractItemView* view, const QModelIndex& at) {
    view->setFocus(Qt::MouseFocusReason);
    view->scrollTo(at);
    view->setCurrentIndex(at);
    Settle();
    if (view->currentIndex() != at || EditorIn(view)) return;
    if (view->editTriggers() & QAbstractItemView::EditKeyPressed)
        QTest::keyClick(view, Qt::Key_F2);
    else
        view->edit(at);
    Settle();
}

void CloseEditor(QAbstractItemView* view) {
    if (QWidget* editor = EditorIn(view)) QTest::keyClick(editor, Qt::Key_Escape);
    Settle();
}

// Types each character into whatever has the focus then (the first may open a cell's editor), or
// into the table when nothing in the window has it.
void TypeOn(QAbstractItemView* view, const QString& text) {
    for (const QChar ch : text) {
        QWidget* w = QApplication::focusWidget();
        QTest::keyClicks(w && w->window() == view->window() ? w : view, QString(ch));
    }
}

// Opens the cell's text box and types `text` over what it holds; false, and the editor closed
// untouched, where the cell has no text box or its box refuses the text.
bool TypeOver(QAbstractItemView* view, const QModelIndex& at, const QString& text) {
    OpenEditor(view, at);
    if (QLineEdit* box = TextBoxIn(view)) {
        box->selectAll();
        TypeOn(view, text);
        if (box->text() == text) return true;
    }
    CloseEditor(view);
    return false;
}

TEST_P(KeysInEveryWindow, AnArrowClosesTheCellItStoresInEveryTable) {
    Office f;
    std::unique_ptr<QWidget> window = GetParam().open(f);
    ShowActive(window.get());
    ASSERT_TRUE(window->isVisible());
    Witness witness(window.get(), f.notifier);
    // Two entries the cell takes, typed one after the other with the arrow between them: digits
    // for an amount, letters where a cell takes no digits.
    const std::pair<QString, QString> entries[] = {{u"30"_s, u"40"_s}, {u"AB"_s, u"CD"_s}};
    QStringList problems;
    QStringList tried;
    OnEveryPage(window.get(), [&](const QString& page) {
        QList<QPointer<QAbstractItemView>> views;
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
            if (view->window() == window.get() && view->isVisibleTo(window.get()) && view->isEnabled() &&
                view->editTriggers() != QAbstractItemView::NoEditTriggers)
                views << view;
        for (const QPointer<QAbstractItemView>& view : views) {
            if (!view || !view->isVisibleTo(window.get())) continue;
            const QList<int> rows = TypedRows(view);
            if (rows.isEmpty()) continue;
            // Up on the first row the clerk types in, Down on the last, in each of its cells.
            for (const auto& [row, key] :
                 {std::pair{rows.first(), Qt::Key_Up}, std::pair{rows.last(), Qt::Key_Down}}) {
                for (int c = 0; view && c < view->model()->columnCount(view->rootIndex()); ++c) {
                    const QModelIndex at = view->model()->index(row, c, view->rootIndex());
                    if (!TypedCell(view, at)) continue;
                    const QPersistentModelIndex cell(at);
                    const QString where = page + u": "_s + Describe(view) +
                                          u" row %1 column %2 "_s.arg(row).arg(c) +
                                          (key == Qt::Key_Up ? u"Up"_s : u"Down"_s);
                    const QString holds = cell.data(Qt::EditRole).toString();
                    bool list = false;
                    witness.during([&] {
                        OpenEditor(view, at);
                        list = ListIn(view) != nullptr;
                        if (!list) CloseEditor(view);
                    });
                    if (list) {
                        // A list not shown open steps to no other item: the arrow leaves the cell
                        // with the choice it holds.
                        witness.during([&] { QTest::keyClick(QApplication::focusWidget(), key); });
                        tried << where;
                        if (view->indexWidget(cell) || cell.data(Qt::EditRole).toString() != holds)
                            problems << where + u" drop-down reads "_s + cell.data(Qt::EditRole).toString() +
                                            (view->indexWidget(cell) ? u", still open"_s : QString());
                        continue;
                    }
                    const auto entry =
                        std::find_if(std::begin(entries), std::end(entries), [&](const auto& e) {
                            bool typed = false;
                            witness.during([&] { typed = TypeOver(view, at, e.first); });
                            return typed;
                        });
                    if (entry == std::end(entries)) continue;
                    witness.during([&] {
                        QTest::keyClick(QApplication::focusWidget(), key);
                        Settle();
                        TypeOn(view, entry->second);
                        Settle();
                        if (QWidget* w = QApplication::focusWidget()) QTest::keyClick(w, key);
                        Settle();
                        // The clerk leaves the table's cells: what is still open is stored.
                        if (view) view->setFocus(Qt::MouseFocusReason);
                    });
                    tried << where;
                    const QString reads = cell.data(Qt::EditRole).toString();
                    if (!cell.isValid() || (reads != entry->first && reads != entry->second))
                        problems << where + u" reads "_s + reads;
                }
            }
        }
    });
    EXPECT_EQ(!tried.isEmpty(), GetParam().typedTables) << tried.join(u'\n').toStdString();
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysInEveryWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

// Every deletion that cannot be undone asks first with 取消 chosen, so that an Enter typed on
// from before answers no; answered no, nothing is gone.
TEST(IrreversibleDeletions, AskWithCancelChosen) {
    struct Case {
        const char* what;
        // Opens the window and brings it to where the clerk asks for the deletion.
        std::function<std::unique_ptr<QWidget>(Office&)> open;
        // Asks for the deletion as the clerk does.
        std::function<void(QWidget*)> ask;
    };
    const auto pressDelete = [](RecordGrid* grid) {
        ASSERT_NE(grid, nullptr);
        grid->view()->setFocus();
        grid->moveTo(0, grid->keyColumn());
        QTest::keyClick(grid->view(), Qt::Key_Delete);
    };
    const auto shown = [](std::unique_ptr<QWidget> w) {
        ShowActive(w.get());
        return w;
    };
    const auto mainWindow = [&](Office& f) {
        auto w = std::make_unique<FrmMain>(*f.ctx);
        w->load();
        return shown(std::move(w));
    };
    const auto statistics = [&](Office& f) { return shown(std::make_unique<FrmSjdc>(*f.ctx)); };
    const Case cases[] = {
        {"统计报表 删除该单位人员", statistics,
         [](QWidget* w) { w->findChild<QPushButton*>(u"Command2_0"_s)->click(); }},
        {"统计报表 删除所有人员", statistics,
         [](QWidget* w) { w->findChild<QPushButton*>(u"Command2_1"_s)->click(); }},
        {"主窗口 删除", mainWindow, [](QWidget* w) { static_cast<FrmMain*>(w)->deleteSelectedPerson(); }},
        {"主窗口 人员 Delete", mainWindow,
         [&](QWidget* w) { pressDelete(qobject_cast<RecordGrid*>(static_cast<FrmMain*>(w)->staffGrid())); }},
        {"主窗口 学历 Delete", mainWindow,
         [&](QWidget* w) {
             pressDelete(qobject_cast<RecordGrid*>(static_cast<FrmMain*>(w)->recordTabs()->widget(0)));
         }},
        {"人员编辑 删除人员", [&](Office& f) { return shown(std::make_unique<FrmEditRy>(*f.ctx, nullptr)); },
         [](QWidget* w) { static_cast<FrmEditRy*>(w)->deleteButton()->click(); }},
        {"人员编辑 学历删除",
         [&](Office& f) {
             auto w = std::make_unique<FrmRyEdit>(*f.ctx, "00001");
             ShowActive(w.get());
             w->tabs()->setCurrentIndex(FrmRyEdit::EducationTab);
             Settle();
             QTableView* view = w->list(FrmRyEdit::EducationTab)->view();
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                               view->visualRect(view->model()->index(0, 1)).center());
             return std::unique_ptr<QWidget>(std::move(w));
         },
         [](QWidget* w) { static_cast<FrmRyEdit*>(w)->button(u"学历删除"_s)->click(); }},
        {"单位编辑 删除",
         [&](Office& f) {
             auto w = std::make_unique<FrmDwbj>(*f.ctx);
             ShowActive(w.get());
             QTreeWidgetItem* node = FindNodeByUnitCode(w->tree(), "1");
             EXPECT_NE(node, nullptr);
             if (node)
                 QTest::mouseClick(w->tree()->viewport(), Qt::LeftButton, {},
                                   w->tree()->visualItemRect(node).center());
             return std::unique_ptr<QWidget>(std::move(w));
         },
         [](QWidget* w) { static_cast<FrmDwbj*>(w)->deleteUnit(); }},
        {"津贴标准编辑 删除",
         [&](Office& f) {
             auto w = std::make_unique<FrmJt>(*f.ctx, allowances::StandardKind::Allowance());
             ShowActive(w.get());
             w->monthBox()->setText("2011.07");
             w->documentList()->setEditText(u"文1"_s);
             w->addButton()->click();
             return std::unique_ptr<QWidget>(std::move(w));
         },
         [](QWidget* w) { static_cast<FrmJt*>(w)->deleteButton()->click(); }},
        {"离退休人员 Delete", [&](Office& f) { return shown(std::make_unique<FrmLt>(*f.ctx)); },
         [&](QWidget* w) { pressDelete(w->findChild<RecordGrid*>()); }},
    };
    const QStringList tables = {"dab", "xlb", "khb", "jlb", "gzbd", "txb", "dwmc", "jtbt"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Office f;
        const auto counts = [&] {
            QStringList out;
            for (const QString& table : tables)
                out << table + u"="_s + f.db().scalar(u"select count(*) from "_s + table).toString();
            return out;
        };
        std::unique_ptr<QWidget> window = c.open(f);
        const QStringList before = counts();
        f.notifier.clear();
        c.ask(window.get());
        Settle();
        QStringList asked;
        bool cancelChosen = true;
        for (const RecordingNotifier::Entry& e : f.notifier.entries) {
            if (!e.question) continue;
            asked << e.text;
            cancelChosen = cancelChosen && e.buttons == MsgButtons::OkCancelDefaultCancel;
        }
        ASSERT_FALSE(asked.isEmpty()) << f.notifier.texts().join('|').toStdString();
        EXPECT_TRUE(cancelChosen) << asked.join('|').toStdString();
        EXPECT_EQ(counts(), before);
    }
}

} // namespace
