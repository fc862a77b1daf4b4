// The person editor window: a new person from the boxes to the staff row, the tab guard, the
// input rules of its boxes, the placement button, the career form's posts, one salary row's
// correction and the compute button.
#include "BoxFilters.h"
#include "FrmRyEdit.h"
#include "RecordGrid.h"
#include "UiFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;
using editing::SalaryForm;

namespace {

struct FrmRyEditTest : ::testing::Test {
    FrmRyEditTest() {
        AddUnit(f.db(), "1", "财政局");
        AddUnit(f.db(), "2", "教育局");
        f.state.CurrentUnitCode = "1";
        f.state.CurrentUnitName = "财政局";
        BoxKeyFilter::setBeep([this] { ++beeps; });
    }
    ~FrmRyEditTest() override { BoxKeyFilter::setBeep({}); }
    // Types as a keyboard does, then leaves the box.
    static void Type(QLineEdit* box, const QString& keys) {
        box->setFocus();
        for (const QChar c : keys) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
        emit box->editingFinished();
    }
    // Types into whatever has the focus, one key at a time, as a keyboard does.
    static void KeysToFocus(QWidget* window, const QString& keys) {
        for (const QChar c : keys) {
            QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier,
                            QString(c));
            QApplication::sendEvent(window->focusWidget(), &press);
        }
    }
    QVariant value(const QString& sql) { return f.db().scalar(sql); }

    UiFixture f;
    int beeps = 0;
};

TEST_F(FrmRyEditTest, NewPersonIsSavedAndOpensTheOtherTabs) {
    FrmRyEdit w(*f.ctx, "");
    EXPECT_EQ(w.windowTitle(), "人员编辑");
    ASSERT_EQ(w.tabs()->count(), 6);
    EXPECT_EQ(w.tabs()->tabText(1), "学     历");
    EXPECT_EQ(w.tabs()->currentIndex(), FrmRyEdit::DetailsTab);
    // The tab guard.
    w.tabs()->setCurrentIndex(FrmRyEdit::CareerTab);
    EXPECT_EQ(w.tabs()->currentIndex(), FrmRyEdit::DetailsTab);
    EXPECT_EQ(f.notifier.texts(), QStringList{"请先保存基本信息，点下一步开始其它信息录入！"});

    Type(w.detailBox("姓名"), "张三");
    Type(w.detailBox("出生年月"), "85.7");
    EXPECT_EQ(w.detailBox("出生年月")->text(), "1985.07");
    Type(w.detailBox("套改前工资"), "2680.5");
    w.femaleOption()->setChecked(true);
    EXPECT_FALSE(w.actingFrame()->isEnabled());
    w.actingCheck()->setChecked(true);
    EXPECT_TRUE(w.actingFrame()->isEnabled());
    Type(w.detailBox("代理时间"), "1.3");
    w.button("保存下一步")->click();
    EXPECT_EQ(w.tabs()->currentIndex(), FrmRyEdit::EducationTab);
    EXPECT_EQ(
        value("select 姓名||'|'||性别||'|'||出生年月||'|'||合计||'|'||代理否||'|'||代工作时间||'|'||更改工龄 "
              "from dab")
            .toString(),
        "张三|女|1985.07|2680.5|是|2001.03|0");
    EXPECT_EQ(w.detailBox("更改工龄")->text(), "0");
    EXPECT_TRUE(f.state.RefreshFlag);
    EXPECT_EQ(f.notifier.entries.size(), 1);
}

TEST_F(FrmRyEditTest, BoxesRefuseKeysTheyDoNotTake) {
    FrmRyEdit w(*f.ctx, "");
    struct Case {
        const char* box;
        const char* keys;
        const char* left; // the text once the box is left
        int beeps;
    };
    const Case cases[] = {
        {"出生年月", "85.7", "1985.07", 0},    {"出生年月", "1985", "", 0},
        {"出生年月", "19a85.1", "1985.01", 1}, {"套改前工资", "1.2.3", "1.23", 1},
        {"更改工龄", "-2a", "-2", 1},          {"扣减年限", "2.5", "25", 1},
        {"考核年度", "8", "2008", 0},          {"考核年度", "", "", 0},
        {"考核年度", "96", "1996", 0},         {"考核年度", "150", "", 0},
        {"考核年度", "x5", "2005", 1},         {"姓名", "张a", "张a", 0},
    };
    for (const Case& c : cases) {
        beeps = 0;
        QLineEdit* box = w.formBox(c.box);
        ASSERT_NE(box, nullptr) << c.box;
        box->clear();
        Type(box, QString::fromUtf8(c.keys));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.left)) << c.box << " " << c.keys;
        EXPECT_EQ(beeps, c.beeps) << c.box << " " << c.keys;
    }
}

TEST_F(FrmRyEditTest, EnterMovesToTheNextField) {
    FrmRyEdit w(*f.ctx, "");
    w.show();
    QApplication::setActiveWindow(&w);
    w.detailBox("姓名")->setFocus();
    QTest::keyClick(w.detailBox("姓名"), Qt::Key_Return);
    EXPECT_FALSE(w.detailBox("姓名")->hasFocus());
    EXPECT_EQ(w.detailBox("姓名")->text(), "");
}

// Tab 0 typed from the keyboard alone: every field is reached by Enter from the one before,
// the 性别 choice included, and what is typed lands in the field it was meant for.
TEST_F(FrmRyEditTest, EnterWalksTabZeroFieldByField) {
    struct Step {
        const char* field; // the box, or 性别 / 代理人员
        const char* keys;  // typed there before Enter
    };
    const std::vector<Step> notActing = {{"姓名", "张三"},       {"性别", ""},           {"出生年月", "85.7"},
                                         {"高套低套", "100008"}, {"套改前工资", "2680"}, {"更改工龄", "-1"},
                                         {"扣减年限", "2"},      {"代理人员", ""},       {"身份证号", "110"},
                                         {"银行账号", "6222"}};
    std::vector<Step> acting = notActing;
    acting.insert(acting.begin() + 8, {{"代理时间", "1.3"}, {"聘用时间", "2.4"}});
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick ? "代理人员 ticked" : "代理人员 not ticked");
        FrmRyEdit w(*f.ctx, "");
        w.show();
        QApplication::setActiveWindow(&w);
        w.actingCheck()->setChecked(tick);
        auto widgetOf = [&](const char* field) -> QWidget* {
            const QString n = QString::fromUtf8(field);
            if (n == "性别")
                return w.femaleOption()->isChecked() ? w.femaleOption() : w.findChild<QRadioButton*>();
            if (n == "代理人员") return w.actingCheck();
            return w.detailBox(field);
        };
        w.detailBox("姓名")->setFocus();
        for (const Step& step : tick ? acting : notActing) {
            QWidget* expected = widgetOf(step.field);
            ASSERT_EQ(w.focusWidget(), expected) << "Enter should have reached " << step.field;
            KeysToFocus(&w, QString::fromUtf8(step.keys));
            QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        }
        EXPECT_EQ(w.detailBox("出生年月")->text(), "1985.07");
        EXPECT_EQ(w.detailBox("银行账号")->text(), "6222");
        EXPECT_EQ(w.detailBox("代理时间")->text(), tick ? "2001.03" : "");
    }
}

// Digits typed while the 性别 choice has the focus go on to 出生年月 instead of vanishing; the
// choice itself stays as it was.
TEST_F(FrmRyEditTest, DigitsTypedOnTheChoiceGoToTheBirthMonth) {
    FrmRyEdit w(*f.ctx, "");
    w.show();
    QApplication::setActiveWindow(&w);
    w.femaleOption()->setChecked(true);
    w.detailBox("姓名")->setFocus();
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    ASSERT_EQ(w.focusWidget(), w.femaleOption()) << "Enter lands on the ticked choice";
    beeps = 0;
    KeysToFocus(&w, "1985.07");
    EXPECT_EQ(w.focusWidget(), w.detailBox("出生年月"));
    EXPECT_EQ(w.detailBox("出生年月")->text(), "1985.07");
    EXPECT_TRUE(w.femaleOption()->isChecked());
    EXPECT_EQ(beeps, 0);
    // A letter goes the same way and is refused there, with the box's beep.
    w.detailBox("出生年月")->clear();
    w.femaleOption()->setFocus();
    KeysToFocus(&w, "x");
    EXPECT_EQ(w.detailBox("出生年月")->text(), "");
    EXPECT_EQ(beeps, 1);
}

// The three list-and-form tabs typed row after row, for the first person of a session and for
// the next one begun with 新增人员: each tab opens with the focus in its month or year box, each
// 保存 brings it back there so the next row is typed into the form, and 保存 on an empty form
// asks for the inputs and stores nothing.
TEST_F(FrmRyEditTest, RowsAreTypedOneAfterAnotherAndAnEmptyFormIsRefused) {
    struct Page {
        FrmRyEdit::Tab tab;
        const char* box;       // where the focus waits
        const char* firstKeys; // two rows, typed into the focus
        const char* secondKeys;
        QList<std::pair<const char*, const char*>> combos; // the rest of each row
        const char* save;
        const char* table;
        const char* askedFor;
    };
    const Page pages[] = {
        {FrmRyEdit::EducationTab,
         "毕业年月",
         "2001.07",
         "2004.07",
         {{"学历", "本科"}},
         "学历保存",
         "xlb",
         "请输入毕业年月和学历！"},
        {FrmRyEdit::AppraisalTab,
         "考核年度",
         "2005",
         "2006",
         {{"考核结果", "优秀"}},
         "考核保存",
         "khb",
         "请输入考核年度和考核结果！"},
        {FrmRyEdit::CareerTab,
         "变化年月",
         "2010.07",
         "2011.07",
         {{"变化原因", "新参加工作"}, {"职务类别", "公务员"}},
         "简历保存",
         "jlb",
         "请输入变化年月、变化原因和职务类别！"},
    };
    FrmRyEdit w(*f.ctx, "");
    w.show();
    QApplication::setActiveWindow(&w);
    for (int person = 0; person < 2; ++person) {
        SCOPED_TRACE(person == 0 ? "first person" : "second person");
        if (person == 1) QTest::mouseClick(w.button("新增人员"), Qt::LeftButton);
        const QString key = w.editor().personKey();
        KeysToFocus(&w, "张三");
        QTest::mouseClick(w.button("保存下一步"), Qt::LeftButton);
        ASSERT_EQ(w.tabs()->currentIndex(), FrmRyEdit::EducationTab);
        for (const Page& p : pages) {
            SCOPED_TRACE(p.table);
            w.tabs()->setCurrentIndex(p.tab);
            QLineEdit* box = w.formBox(p.box);
            auto stored = [&] {
                return value(QStringLiteral("select count(*) from %1 where 序号='%2'").arg(p.table, key))
                    .toInt();
            };
            for (const char* keys : {p.firstKeys, p.secondKeys}) {
                ASSERT_EQ(QApplication::focusWidget(), box) << "the row would be typed elsewhere";
                KeysToFocus(&w, QString::fromUtf8(keys));
                EXPECT_EQ(box->text(), QString::fromUtf8(keys));
                for (const auto& [combo, text] : p.combos)
                    w.formCombo(combo)->setEditText(QString::fromUtf8(text));
                QTest::mouseClick(w.button(p.save), Qt::LeftButton);
            }
            EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join(',').toStdString();
            EXPECT_EQ(stored(), 2);
            EXPECT_EQ(w.list(p.tab)->rowCount(), 2);
            // The form is empty now: 保存 asks for what is missing.
            QTest::mouseClick(w.button(p.save), Qt::LeftButton);
            EXPECT_EQ(f.notifier.texts(), QStringList{QString::fromUtf8(p.askedFor)});
            EXPECT_EQ(stored(), 2);
            f.notifier.clear();
            // A click on the box again, as a clerk does after reading the message.
            box->setFocus(Qt::MouseFocusReason);
        }
        w.tabs()->setCurrentIndex(FrmRyEdit::DetailsTab);
    }
}

// A row of each list-and-form tab typed from the keyboard alone: Enter from field to field
// ends on 保存 (not 新增, which would empty the form), Enter there stores the row, and the
// focus is back in the form for the next one. Tab 0 ends the same way on 保存/下一步.
TEST_F(FrmRyEditTest, ARowIsTypedAndSavedFromTheKeyboardAlone) {
    struct Page {
        FrmRyEdit::Tab tab;
        QList<std::pair<const char*, const char*>> fields; // in Enter order: the field, its keys
        const char* save;
        const char* stored; // the row as stored
        const char* expected;
    };
    const Page pages[] = {
        {FrmRyEdit::EducationTab,
         {{"毕业年月", "2001.07"}, {"学历", "本科"}, {"学制", "4"}, {"套改学年", ""}},
         "学历保存",
         "select 毕业年月||'|'||学历||'|'||学制||'|'||套改学年 from xlb",
         "2001.07|本科|4|否"},
        {FrmRyEdit::AppraisalTab,
         {{"考核年度", "2005"}, {"考核结果", "优秀"}},
         "考核保存",
         "select 考核年度||'|'||考核结果 from khb",
         "2005|优秀"},
        {FrmRyEdit::CareerTab,
         {{"变化年月", "2010.07"},
          {"变化原因", "新参加工作"},
          {"职务类别", "公务员"},
          {"职务", ""},
          {"非领导", ""},
          {"岗位等级", ""},
          {"特殊岗位", ""}},
         "简历保存",
         "select 变化年月||'|'||变化原因||'|'||职务类别 from jlb",
         "2010.07|新参加工作|公务员"},
    };
    FrmRyEdit w(*f.ctx, "");
    w.show();
    QApplication::setActiveWindow(&w);
    w.detailBox("银行账号")->setFocus();
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    ASSERT_EQ(w.focusWidget(), w.button("保存下一步"));
    w.detailBox("姓名")->setText("张三");
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    ASSERT_EQ(w.tabs()->currentIndex(), FrmRyEdit::EducationTab);
    for (const Page& p : pages) {
        SCOPED_TRACE(p.save);
        w.tabs()->setCurrentIndex(p.tab);
        for (const auto& [field, keys] : p.fields) {
            QWidget* expected = w.formBox(field)     ? static_cast<QWidget*>(w.formBox(field))
                                : w.formCombo(field) ? static_cast<QWidget*>(w.formCombo(field))
                                                     : static_cast<QWidget*>(w.formCheck(field));
            ASSERT_EQ(w.focusWidget(), expected) << "Enter should have reached " << field;
            KeysToFocus(&w, QString::fromUtf8(keys));
            QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        }
        ASSERT_EQ(w.focusWidget(), w.button(p.save));
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join(',').toStdString();
        EXPECT_EQ(value(QString::fromUtf8(p.stored)).toString(), QString::fromUtf8(p.expected));
        EXPECT_EQ(w.focusWidget(), w.formBox(p.fields.first().first));
    }
}

// A list with no rows shows none, not a blank row: for a stored person without rows, for a new
// person, and once the last row is deleted.
TEST_F(FrmRyEditTest, EmptyListsShowNoRow) {
    const FrmRyEdit::Tab lists[] = {FrmRyEdit::EducationTab, FrmRyEdit::AppraisalTab, FrmRyEdit::CareerTab,
                                    FrmRyEdit::SalaryListTab};
    PersonBuilder(f.db(), "00001").name("王五").save();
    for (const char* key : {"00001", ""}) {
        SCOPED_TRACE(*key ? "stored person" : "new person");
        FrmRyEdit w(*f.ctx, QString::fromLatin1(key));
        w.show();
        if (!*key) {
            w.detailBox("姓名")->setText("张三");
            w.button("保存下一步")->click();
        }
        for (FrmRyEdit::Tab tab : lists) {
            SCOPED_TRACE(int(tab));
            w.tabs()->setCurrentIndex(tab);
            QApplication::processEvents();
            EXPECT_EQ(w.list(tab)->view()->rowAt(0), -1) << "a row is shown at the top of the list";
        }
    }
    // The last education row deleted.
    FrmRyEdit w(*f.ctx, "00001");
    w.show();
    w.tabs()->setCurrentIndex(FrmRyEdit::EducationTab);
    w.formBox("毕业年月")->setText("2001.07");
    w.formCombo("学历")->setEditText("本科");
    w.button("学历保存")->click();
    QTableView* view = w.list(FrmRyEdit::EducationTab)->view();
    QApplication::processEvents();
    ASSERT_EQ(view->rowAt(0), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 1)).center());
    w.button("学历删除")->click();
    EXPECT_EQ(value("select count(*) from xlb").toInt(), 0);
    QApplication::processEvents();
    EXPECT_EQ(view->rowAt(0), -1);
}

// Reaching the salary list, by 计算工资 or by its tab, puts the focus on the list, so a stray
// Enter presses no compute button there: the hand-entered row stays as it is.
TEST_F(FrmRyEditTest, AStrayEnterOnTheSalaryListComputesNothing) {
    PersonBuilder(f.db(), "00001")
        .name("王五")
        .salary("2008.01", "正常晋档", {{"岗位工资", "1000"}, {"薪级工资", "1680.50"}, {"合计", "2680.50"}})
        .save();
    const QString rows = "select group_concat(执行年月||'|'||变化原因||'|'||合计, ' ') from gzbd";
    const QString before = value(rows).toString();
    for (const bool byCompute : {true, false}) {
        SCOPED_TRACE(byCompute ? "after 计算工资" : "tab chosen");
        FrmRyEdit w(*f.ctx, "00001");
        w.show();
        QApplication::setActiveWindow(&w);
        w.tabs()->setCurrentIndex(FrmRyEdit::CareerTab);
        QTest::mouseClick(w.button("计算工资"), Qt::LeftButton);
        if (!byCompute) {
            w.tabs()->setCurrentIndex(FrmRyEdit::CareerTab);
            w.button("简历删除")->setFocus(Qt::MouseFocusReason);
            w.tabs()->setCurrentIndex(FrmRyEdit::SalaryListTab);
        }
        ASSERT_EQ(w.tabs()->currentIndex(), FrmRyEdit::SalaryListTab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(value(rows).toString(), before);
        EXPECT_EQ(w.tabs()->currentIndex(), FrmRyEdit::SalaryListTab);
    }
}

TEST_F(FrmRyEditTest, PlacementButtonHandsTheCodeBothWays) {
    {
        FrmRyEdit w(*f.ctx, "");
        EXPECT_FALSE(w.button("Command1")->isEnabled()) << "no dialog to open";
    }
    QString handedIn;
    f.ctx->windows.placement = [&](QWidget*) {
        handedIn = f.state.DialogValue;
        f.state.DialogValue = "100008";
    };
    PersonBuilder(f.db(), "00001").name("李四").staff({{"高套低套原因", "300000"}}).save();
    FrmRyEdit w(*f.ctx, "00001");
    ASSERT_TRUE(w.button("Command1")->isEnabled());
    w.button("Command1")->click();
    EXPECT_EQ(handedIn, "300000");
    EXPECT_EQ(w.detailBox("高套低套")->text(), "100008");
    EXPECT_EQ(f.state.DialogTag, "");
    EXPECT_EQ(f.state.DialogValue, "");
    // Not stored until 保存/下一步.
    EXPECT_EQ(value("select 高套低套原因 from dab").toString(), "300000");
    w.button("保存下一步")->click();
    EXPECT_EQ(value("select 高套低套原因 from dab").toString(), "100008");
}

TEST_F(FrmRyEditTest, CareerFormSavesInThePersonsUnitAndPostsFollowTheCategory) {
    PersonBuilder(f.db(), "00001").unit("2", "教育局").name("王五").save();
    FrmRyEdit w(*f.ctx, "00001");
    w.tabs()->setCurrentIndex(FrmRyEdit::CareerTab);
    ASSERT_EQ(w.tabs()->currentIndex(), FrmRyEdit::CareerTab);
    QComboBox* category = w.formCombo("职务类别");
    category->setCurrentIndex(category->findText("公务员"));
    emit category->activated(category->currentIndex());
    QComboBox* posts = w.formCombo("职务");
    ASSERT_EQ(posts->count(), 17);
    EXPECT_EQ(posts->itemText(16), "一级警长");
    // A category typed by hand does not refill the posts.
    category->setEditText("机关普工");
    EXPECT_EQ(posts->count(), 17);
    category->setCurrentIndex(category->findText("公务员"));
    Type(w.formBox("变化年月"), "10.7");
    w.formCombo("变化原因")->setEditText("新参加工作");
    w.button("简历保存")->click();
    EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join(',').toStdString();
    EXPECT_EQ(value("select 变化年月||'|'||单位编号||'|'||处理 from jlb").toString(), "2010.07|2|否");
    EXPECT_EQ(w.list(FrmRyEdit::CareerTab)->text(0, 1), "2010.07");
    EXPECT_EQ(w.formBox("变化年月")->text(), "") << "the form is emptied";

    // 计算工资 computes, lists and shows the salary rows.
    w.button("计算工资")->click();
    EXPECT_EQ(w.tabs()->currentIndex(), FrmRyEdit::SalaryListTab);
    const int stored = value("select count(*) from gzbd").toInt();
    EXPECT_GT(stored, 0);
    EXPECT_EQ(w.list(FrmRyEdit::SalaryListTab)->rowCount(), stored);
    EXPECT_EQ(value("select count(*) from gzbd where 单位编号<>'2'").toInt(), 0);
}

// A post chosen under one category is not kept when another category is chosen: the pair
// 事业专技/科员 never reaches the career row.
TEST_F(FrmRyEditTest, ChoosingACategoryEmptiesThePost) {
    PersonBuilder(f.db(), "00001").name("王五").save();
    FrmRyEdit w(*f.ctx, "00001");
    w.tabs()->setCurrentIndex(FrmRyEdit::CareerTab);
    QComboBox* category = w.formCombo("职务类别");
    QComboBox* posts = w.formCombo("职务");
    auto choose = [](QComboBox* c, const char* text) {
        c->setCurrentIndex(c->findText(QString::fromUtf8(text)));
        emit c->activated(c->currentIndex());
    };
    choose(category, "公务员");
    choose(posts, "科员");
    ASSERT_EQ(posts->currentText(), "科员");
    choose(category, "事业专技");
    EXPECT_EQ(posts->currentText(), "");
    EXPECT_EQ(posts->count(), 5);
    Type(w.formBox("变化年月"), "2010.07");
    w.formCombo("变化原因")->setEditText("聘用岗位");
    w.button("简历保存")->click();
    EXPECT_EQ(f.notifier.texts(), QStringList{"职务不能为空！"});
    EXPECT_EQ(value("select count(*) from jlb").toInt(), 0);
}

TEST_F(FrmRyEditTest, OneSalaryRowIsCorrectedWithALiveTotal) {
    PersonBuilder(f.db(), "00001")
        .name("王五")
        .salary("2008.01", "正常晋档", {{"岗位工资", "1000"}, {"薪级工资", "1680.50"}, {"合计", "2680.50"}})
        .save();
    FrmRyEdit w(*f.ctx, "00001");
    w.tabs()->setCurrentIndex(FrmRyEdit::SalaryListTab);
    EXPECT_FALSE(w.button("工资保存")->isEnabled());
    w.button("编辑单条工资")->click();
    EXPECT_EQ(f.notifier.texts(), QStringList{"请选择一条要编辑的工资记录！"});
    EXPECT_EQ(w.tabs()->currentIndex(), FrmRyEdit::SalaryListTab);

    RecordGrid* list = w.list(FrmRyEdit::SalaryListTab);
    emit list->rowEntered(0);
    EXPECT_TRUE(w.button("工资保存")->isEnabled());
    EXPECT_EQ(w.salaryBox(SalaryForm::Total)->text(), "2680.5");
    w.button("编辑单条工资")->click();
    EXPECT_EQ(w.tabs()->currentIndex(), FrmRyEdit::SalaryEditTab);
    beeps = 0;
    Type(w.salaryBox(SalaryForm::Housing), "5a0");
    EXPECT_EQ(beeps, 1) << "amount boxes take no letters";
    EXPECT_EQ(w.salaryBox(SalaryForm::Total)->text(), "2730.5");
    // 级别 takes any text.
    w.salaryBox(SalaryForm::Level)->clear();
    Type(w.salaryBox(SalaryForm::Level), "24a");
    EXPECT_EQ(w.salaryBox(SalaryForm::Level)->text(), "24a");
    w.button("工资保存")->click();
    EXPECT_FALSE(w.button("工资保存")->isEnabled());
    EXPECT_EQ(value("select 合计||'|'||房贴 from gzbd").toString(), "2730.5|50");
    EXPECT_EQ(value("select 合计 from dab").toString(), "2730.5");
    EXPECT_EQ(list->text(0, 18), "2730.5");
}

// After 保存 the year box is empty and stays so when the clerk leaves it: a second 保存 asks for
// the year instead of storing 2000.
TEST_F(FrmRyEditTest, AnEmptyAppraisalYearStaysEmptyWhenLeft) {
    PersonBuilder(f.db(), "00001").name("王五").save();
    FrmRyEdit w(*f.ctx, "00001");
    w.show();
    QApplication::setActiveWindow(&w);
    w.tabs()->setCurrentIndex(FrmRyEdit::AppraisalTab);
    QLineEdit* year = w.formBox("考核年度");
    Type(year, "2005");
    w.formCombo("考核结果")->setEditText("优秀");
    QTest::mouseClick(w.button("考核保存"), Qt::LeftButton);
    ASSERT_EQ(value("select group_concat(考核年度) from khb").toString(), "2005");
    ASSERT_EQ(year->text(), "");
    Type(year, ""); // the clerk leaves the emptied box
    EXPECT_EQ(year->text(), "");
    w.formCombo("考核结果")->setEditText("称职");
    QTest::mouseClick(w.button("考核保存"), Qt::LeftButton);
    EXPECT_EQ(f.notifier.texts(), QStringList{"请输入考核年度和考核结果！"});
    EXPECT_EQ(value("select group_concat(考核年度) from khb").toString(), "2005");
    // A year typed is still completed.
    Type(year, "8");
    EXPECT_EQ(year->text(), "2008");
}

// The person is deleted (another window) while the editor is open: 保存/下一步 and the salary
// row's 保存 say so, as the record tabs do, and store nothing.
TEST_F(FrmRyEditTest, APersonDeletedMeanwhileIsToldSoByEverySave) {
    PersonBuilder(f.db(), "00001")
        .name("王五")
        .salary("2008.01", "正常晋档", {{"岗位工资", "1000"}, {"合计", "1000"}})
        .save();
    FrmRyEdit w(*f.ctx, "00001");
    w.tabs()->setCurrentIndex(FrmRyEdit::SalaryListTab);
    emit w.list(FrmRyEdit::SalaryListTab)->rowEntered(0);
    w.button("编辑单条工资")->click();
    ASSERT_EQ(w.tabs()->currentIndex(), FrmRyEdit::SalaryEditTab);
    Type(w.salaryBox(SalaryForm::Housing), "50");
    f.db().exec("delete from dab where 序号='00001'");
    w.button("工资保存")->click();
    w.tabs()->setCurrentIndex(FrmRyEdit::DetailsTab);
    w.button("保存下一步")->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"该人员已被删除，未能保存！", "该人员已被删除，未能保存！"}));
    EXPECT_EQ(value("select count(*) from dab").toInt(), 0);
    EXPECT_EQ(value("select ifnull(房贴, '')||'|'||合计 from gzbd").toString(), "|1000");
}

} // namespace
