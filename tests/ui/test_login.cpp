// The login window and the password change: the administrator of an empty operator table,
// trimmed passwords, refusals, and the main window loaded hidden before anyone logs in.
#include "FrmChangePWD.h"
#include "FrmLogin.h"
#include "FrmMain.h"
#include "OperatorRecords.h"
#include "Passwords.h"
#include "UiFixture.h"

#include <QTreeWidget>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPasswordDigestor>
#include <QPushButton>
#include <QTest>

using namespace kav;
using namespace kav::test;

namespace {

// Inserts an operator whose password is already hashed, so each test starts from a stored hash
// rather than plain text. The permission column stays empty. The 1000 passed here is the same
// count that the weak-hash case of OldAndWeakStoredFormsLetInOnceAndAreReplacedByTheHash names
// "fewer iterations".
void AddOperator(Db& db, const QString& code, const QString& name, const QString& password) {
    InsertRow(db, "czy",
              {{"编号", code}, {"姓名", name}, {"密码", HashPassword(password, 1000)}, {"权限", ""}});
}

// Reads the stored password column of the operator with this name as text. Tests use it to compare
// the stored form before and after a login or a password change.
QString StoredPassword(Db& db, const QString& name) {
    return db.scalar("select 密码 from czy where 姓名 = ?", {name}).toString();
}

} // namespace

// Each case builds a fresh fixture whose operator table is empty, so load itself must write the
// single administrator row. That row has code 01 and empty permissions, and its password is a hash
// that does not contain the typed password. The setting login/adminPassword replaces the default
// password "904".
TEST(LoginLoad, EmptyOperatorTableGetsTheAdministrator) {
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> settings;
        QString password;
    };
    const Case cases[] = {
        {"default password", {}, "904"},
        {"password from the settings", {{"login/adminPassword", "开门123"}}, "开门123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's settings go into the fixture before the login window is built, so load sees
        // them.
        UiFixture f(c.settings);
        FrmLogin login(*f.ctx);
        ASSERT_TRUE(login.load());
        const RecordSet rs = f.db().query("select * from czy");
        ASSERT_EQ(rs.size(), 1);
        EXPECT_EQ(rs.first().text("编号"), "01");
        EXPECT_EQ(rs.first().text("姓名"), "管理员");
        EXPECT_EQ(rs.first().text("权限"), "");
        EXPECT_TRUE(IsPasswordHash(rs.first().text("密码")));
        // A stored string that contains the typed password would mean it was kept in the clear,
        // even if it also looks like a hash.
        EXPECT_FALSE(rs.first().text("密码").contains(c.password)) << "password stored in the clear";
        EXPECT_EQ(login.Combo1->count(), 1);
        EXPECT_EQ(login.Combo1->currentText(), "管理员");

        // The password the case names must then let the administrator in, with no message shown. A
        // passing login shows the main window, so each case closes it.
        login.text1->setText(c.password);
        EXPECT_TRUE(login.login());
        EXPECT_EQ(f.state.OperatorName, "管理员");
        EXPECT_TRUE(f.notifier.entries.isEmpty());
        login.mainWindow()->close();
    }
}

// 王会计 is inserted first with code 02. The list follows the stored order, not the codes, and the
// surrounding spaces are trimmed from the name. The count of 2 shows that load adds no
// administrator when operators already exist.
TEST(LoginLoad, ListsOperatorsTrimmedInStoredOrderAndAddsNobody) {
    UiFixture f;
    AddOperator(f.db(), "02", "  王会计 ", "1");
    AddOperator(f.db(), "01", "管理员", "2");
    FrmLogin login(*f.ctx);
    ASSERT_TRUE(login.load());
    ASSERT_EQ(login.Combo1->count(), 2);
    EXPECT_EQ(login.Combo1->itemText(0), "王会计");
    EXPECT_EQ(login.Combo1->itemText(1), "管理员");
    EXPECT_EQ(login.Combo1->currentIndex(), 0);
    EXPECT_FALSE(login.Combo1->isEditable());
    EXPECT_EQ(f.db().scalar("select count(*) from czy").toInt(), 2);
}

// Before load, the window is on top, frameless and titled, its 登陆 button is the default, and the
// focus is in the password box.
TEST(LoginLoad, WindowStaysOnTopAndLoadsTheMainWindowHidden) {
    UiFixture f;
    FrmLogin login(*f.ctx);
    EXPECT_TRUE(login.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(login.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(login.windowTitle(), "用户登陆");
    EXPECT_TRUE(login.cmdDL->isDefault());
    // The operator is chosen already; typing goes into the password box.
    EXPECT_EQ(login.focusWidget(), login.text1);
    // After load, the main window already exists and has run its own load, yet it stays hidden.
    // Its status panels are filled and dwmc holds one unit.
    ASSERT_TRUE(login.load());
    FrmMain* main = login.mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->isVisible());
    // The main window's load ran: status bar and the first unit.
    EXPECT_EQ(main->statusPanel(1)->text(), "行政事业单位Kavlor");
    EXPECT_EQ(main->statusPanel(4)->text(), "操作员： ");
    EXPECT_EQ(f.db().scalar("select count(*) from dwmc").toInt(), 1);

    // A successful login swaps the windows. The main window is shown, the login window is hidden
    // and accepted, and status panel 4 gains the operator's name.
    login.text1->setText("904");
    ASSERT_TRUE(login.login());
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(main->statusPanel(4)->text(), "操作员： 管理员");
    // Shown, the window lists the first unit even when no resize follows the showing.
    ASSERT_GT(main->unitTree()->topLevelItemCount(), 0);
    EXPECT_EQ(main->unitTree()->topLevelItem(0)->text(0), "本单位");
    EXPECT_EQ(f.state.CurrentUnitCode, "1");
    main->close();
}

// The trigger deletes every inserted row, so the administrator that load writes disappears. Load
// then returns false, shows exactly one message, builds no main window and leaves the dialog
// Rejected.
TEST(LoginLoad, OperatorTableStillEmptyEndsTheProgramWithAMessage) {
    UiFixture f;
    // Whatever is written vanishes again.
    f.db().exec("create trigger czy_gone after insert on czy begin delete from czy; end");
    FrmLogin login(*f.ctx);
    EXPECT_FALSE(login.load());
    EXPECT_EQ(login.mainWindow(), nullptr);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "系统提示");
    EXPECT_FALSE(f.notifier.entries[0].text.isEmpty());
    EXPECT_EQ(login.result(), QDialog::Rejected);
}

// Without the table the query fails. The single message must name czy so the clerk can see which
// table could not be read.
TEST(LoginLoad, UnreadableOperatorTableIsShownAndEndsTheProgram) {
    UiFixture f;
    f.db().exec("drop table czy");
    FrmLogin login(*f.ctx);
    EXPECT_FALSE(login.load());
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_TRUE(f.notifier.entries[0].text.contains("czy"));
}

// Spaces around the typed password are trimmed, so " 904 " passes. An inner space, an extra digit,
// an empty box and the operator's name all fail.
TEST(Login, PasswordsAreTrimmedAndWrongOnesRefused) {
    struct Case {
        QString typed;
        bool ok;
    };
    const Case cases[] = {
        {"904", true},   {"  904", true}, {"904  ", true}, {" 904 ", true},
        {"9 04", false}, {"9040", false}, {"", false},     {"管理员", false},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE takes a std::string, hence the conversion of the QString.
        SCOPED_TRACE(c.typed.toStdString());
        UiFixture f;
        FrmLogin login(*f.ctx);
        ASSERT_TRUE(login.load());
        login.text1->setText(c.typed);
        EXPECT_EQ(login.login(), c.ok);
        if (c.ok) {
            EXPECT_EQ(f.state.OperatorName, "管理员");
            EXPECT_TRUE(f.notifier.entries.isEmpty());
            login.mainWindow()->close();
        } else {
            EXPECT_EQ(f.state.OperatorName, "");
            ASSERT_EQ(f.notifier.entries.size(), 1);
            EXPECT_EQ(f.notifier.entries[0].title, "提示信息");
            EXPECT_EQ(f.notifier.entries[0].text, "口令不正确，请重新输入！");
            EXPECT_EQ(f.notifier.entries[0].icon, MsgIcon::Warning);
            EXPECT_EQ(login.text1->text(), "");
            EXPECT_FALSE(login.mainWindow()->isVisible());
            EXPECT_NE(login.result(), QDialog::Accepted);
        }
    }
}

// Both operators share one old stored form. A wrong password must not touch it. The right
// password, typed with spaces, lets the administrator in and rewrites only that operator's row as
// a pbkdf2-sha256 string with kPasswordIterations.
TEST(Login, OldAndWeakStoredFormsLetInOnceAndAreReplacedByTheHash) {
    struct Case {
        const char* name;
        QString stored;
    };
    const Case cases[] = {
        {"scrambled by an earlier installation", ScramblePassword("旧口令1")},
        {"hash with fewer iterations", HashPasswordWithSalt("旧口令1", "0123456789abcdef", 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiFixture f;
        InsertRow(f.db(), "czy", {{"编号", "01"}, {"姓名", "管理员"}, {"密码", c.stored}, {"权限", ""}});
        InsertRow(f.db(), "czy", {{"编号", "02"}, {"姓名", "王会计"}, {"密码", c.stored}, {"权限", ""}});
        {
            FrmLogin login(*f.ctx);
            ASSERT_TRUE(login.load());
            EXPECT_EQ(login.Combo1->count(), 2) << "the administrator was added beside the old operators";
            // The typed text lacks the last character of the real password, so a prefix of it must
            // not pass.
            login.text1->setText("旧口令");
            EXPECT_FALSE(login.login());
            EXPECT_EQ(StoredPassword(f.db(), "管理员"), c.stored)
                << "a wrong password changed the stored one";
            // Clearing the notifier leaves only messages that the correct login might post.
            f.notifier.clear();
            login.text1->setText(" 旧口令1 ");
            ASSERT_TRUE(login.login());
            EXPECT_TRUE(f.notifier.entries.isEmpty());
            login.mainWindow()->close();
        }
        // CheckPassword must accept the new form, while 王会计's row still holds the old one.
        const QString replaced = StoredPassword(f.db(), "管理员");
        EXPECT_EQ(CheckPassword("旧口令1", replaced), PasswordMatch::Yes);
        EXPECT_TRUE(replaced.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(kPasswordIterations)));
        EXPECT_EQ(StoredPassword(f.db(), "王会计"), c.stored)
            << "only the operator who logged in is rewritten";
        // The next login reads the new form.
        f.state.OperatorName.clear();
        FrmLogin again(*f.ctx);
        ASSERT_TRUE(again.load());
        again.text1->setText("旧口令1");
        EXPECT_TRUE(again.login());
        // Logging in with the new form leaves the stored value exactly as it is; a hash at full
        // strength is not rewritten.
        EXPECT_EQ(StoredPassword(f.db(), "管理员"), replaced);
        again.mainWindow()->close();
    }
}

// A stored empty password admits no one: an empty box, a blank one and the default password all
// fail, and no operator is set.
TEST(Login, AnEmptiedPasswordFieldLetsNobodyIn) {
    UiFixture f;
    InsertRow(f.db(), "czy", {{"编号", "01"}, {"姓名", "管理员"}, {"密码", ""}, {"权限", ""}});
    FrmLogin login(*f.ctx);
    ASSERT_TRUE(login.load());
    for (const QString& typed : {QString(), QStringLiteral("  "), QStringLiteral("904")}) {
        login.text1->setText(typed);
        EXPECT_FALSE(login.login());
    }
    EXPECT_EQ(f.state.OperatorName, "");
}

// Five refusals in a row still allow the correct password afterwards; there is no lockout counter.
TEST(Login, WrongPasswordMayBeRetriedWithoutLimit) {
    UiFixture f;
    FrmLogin login(*f.ctx);
    ASSERT_TRUE(login.load());
    for (int i = 0; i < 5; ++i) {
        login.text1->setText("x");
        EXPECT_FALSE(login.login());
    }
    login.text1->setText("904");
    EXPECT_TRUE(login.login());
    login.mainWindow()->close();
}

// In stored order, index 1 is 王会计. The administrator's password must fail for that operator, and
// that operator's own password must pass.
TEST(Login, EachOperatorHasOwnPassword) {
    UiFixture f;
    AddOperator(f.db(), "01", "管理员", "a1");
    AddOperator(f.db(), "02", "王会计", "b2");
    FrmLogin login(*f.ctx);
    ASSERT_TRUE(login.load());
    login.Combo1->setCurrentIndex(1);
    login.text1->setText("a1");
    EXPECT_FALSE(login.login()) << "another operator's password let 王会计 in";
    login.text1->setText("b2");
    EXPECT_TRUE(login.login());
    EXPECT_EQ(f.state.OperatorName, "王会计");
    login.mainWindow()->close();
}

// Index -1 leaves no operator chosen. Even the default password is refused, with a message of its
// own title and wording.
TEST(Login, NoOperatorChosenIsRefused) {
    UiFixture f;
    FrmLogin login(*f.ctx);
    ASSERT_TRUE(login.load());
    login.Combo1->setCurrentIndex(-1);
    login.text1->setText("904");
    EXPECT_FALSE(login.login());
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "错误提示");
    EXPECT_EQ(f.notifier.entries[0].text, "请选择登陆用户！");
    EXPECT_EQ(f.notifier.entries[0].icon, MsgIcon::Warning);
    EXPECT_EQ(f.state.OperatorName, "");
}

// The exit button rejects the dialog and sets no operator. The main window that load created stays
// hidden.
TEST(Login, ExitButtonLeavesWithoutLogin) {
    UiFixture f;
    FrmLogin login(*f.ctx);
    ASSERT_TRUE(login.load());
    login.cmdTC->click();
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_EQ(f.state.OperatorName, "");
    EXPECT_FALSE(login.mainWindow()->isVisible());
}

// Two operators with known passwords, and the administrator set as the current operator as if
// logged in. The change should apply to that operator only.
class PasswordChange : public ::testing::Test {
  protected:
    void SetUp() override {
        AddOperator(f.db(), "01", "管理员", "old");
        AddOperator(f.db(), "02", "王会计", "other");
        f.state.OperatorName = "管理员";
    }
    // Each call builds a fresh dialog, fills the three boxes and saves. The ok button must be
    // enabled exactly when the save failed, so a successful change disables it.
    bool Change(const QString& oldPwd, const QString& newPwd, const QString& confirm) {
        FrmChangePWD w(*f.ctx);
        w.txtOldPWD->setText(oldPwd);
        w.txtNewPWD->setText(newPwd);
        w.txtNewPWD2->setText(confirm);
        const bool ok = w.save();
        EXPECT_EQ(w.cmdok->isEnabled(), !ok);
        return ok;
    }
    UiFixture f;
};

// All three boxes start empty and hide what is typed.
TEST_F(PasswordChange, StartsWithEmptyBoxesHidingTheText) {
    FrmChangePWD w(*f.ctx);
    EXPECT_EQ(w.windowTitle(), "更改口令");
    for (QLineEdit* e : {w.txtOldPWD, w.txtNewPWD, w.txtNewPWD2}) {
        EXPECT_EQ(e->text(), "");
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    }
}

// " new " and "new" match once trimmed, and " old " matches the stored "old". Only the current
// operator's row changes, and a later login accepts only the new password.
TEST_F(PasswordChange, NewPasswordReplacesTheOldOne) {
    const QString before = StoredPassword(f.db(), "王会计");
    EXPECT_TRUE(Change(" old ", " new ", "new"));
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "提示信息");
    EXPECT_EQ(f.notifier.entries[0].text, "口令已更改，请用新口令登录！");
    EXPECT_EQ(f.state.OperatorName, "管理员");
    const QString stored = StoredPassword(f.db(), "管理员");
    EXPECT_TRUE(VerifyPassword("new", stored));
    EXPECT_FALSE(VerifyPassword("old", stored));
    EXPECT_EQ(StoredPassword(f.db(), "王会计"), before) << "another operator's password changed";

    // At the next login the old password fails and the new one works.
    f.state.OperatorName.clear();
    FrmLogin login(*f.ctx);
    ASSERT_TRUE(login.load());
    login.Combo1->setCurrentIndex(login.Combo1->findText("管理员"));
    login.text1->setText("old");
    EXPECT_FALSE(login.login());
    login.text1->setText("new");
    EXPECT_TRUE(login.login());
    login.mainWindow()->close();
}

TEST_F(PasswordChange, RefusalsLeaveTheStoredPasswordAlone) {
    struct Case {
        const char* name;
        QString oldPwd, newPwd, confirm;
        QString message;
    };
    // A blank new password and a blank confirmation of different length give the empty-password
    // message, not the mismatch one. 王会计's password does not count as the current operator's old
    // password.
    const Case cases[] = {
        {"confirmation differs", "old", "new", "new2", "您输入的新口令不一样，请重新输入！"},
        {"wrong old password", "olds", "new", "new", "口令不正确，请重新输入！"},
        {"another operator's password", "other", "new", "new", "口令不正确，请重新输入！"},
        {"empty new password", "old", "", "", "新口令不能为空，请重新输入！"},
        {"blank new password", "old", "  ", " ", "新口令不能为空，请重新输入！"},
    };
    // The original form is read once, so every refusal is compared with the untouched value.
    const QString before = StoredPassword(f.db(), "管理员");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.notifier.clear();
        EXPECT_FALSE(Change(c.oldPwd, c.newPwd, c.confirm));
        ASSERT_EQ(f.notifier.entries.size(), 1);
        EXPECT_EQ(f.notifier.entries[0].title, "提示信息");
        EXPECT_EQ(f.notifier.entries[0].icon, MsgIcon::Warning);
        EXPECT_EQ(f.notifier.entries[0].text, c.message);
        EXPECT_EQ(StoredPassword(f.db(), "管理员"), before);
    }
}

// A password stored in the older scrambled form still serves as the old password, and the new one
// is stored as a hash.
TEST_F(PasswordChange, OldScrambledPasswordServesAsTheOldOne) {
    f.db().exec("update czy set 密码 = ? where 姓名 = '管理员'", {ScramblePassword("old")});
    EXPECT_TRUE(Change("old", "new", "new"));
    EXPECT_EQ(CheckPassword("new", StoredPassword(f.db(), "管理员")), PasswordMatch::Yes);
}

TEST_F(PasswordChange, EnterMovesToTheNextBox) {
    FrmChangePWD w(*f.ctx);
    w.show();
    w.activateWindow();
    w.txtOldPWD->setFocus();
    // The same key event is sent to each box in turn. Focus moving with no message shows that
    // Enter walks the boxes without saving.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.txtOldPWD, &enter);
    EXPECT_EQ(w.focusWidget(), w.txtNewPWD);
    QApplication::sendEvent(w.txtNewPWD, &enter);
    EXPECT_EQ(w.focusWidget(), w.txtNewPWD2);
    EXPECT_TRUE(f.notifier.entries.isEmpty()) << "Enter pressed the save button";
}

// The whole change from the keyboard: each password and Enter, then Enter on the save button
// that the last Enter reached.
TEST_F(PasswordChange, EnterThroughTheBoxesAndOnSaveChangesThePassword) {
    // Typing always goes to whatever holds the focus, so each Enter must have moved it. After the
    // third Enter the focus must be on the ok button, and nothing has been saved yet.
    FrmChangePWD w(*f.ctx);
    w.show();
    QApplication::setActiveWindow(&w);
    w.txtOldPWD->setFocus();
    for (const char* typed : {"old", "Kv2026", "Kv2026"}) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    ASSERT_EQ(QApplication::focusWidget(), w.cmdok);
    EXPECT_TRUE(f.notifier.entries.isEmpty()) << "saved before the button was reached";
    QTest::keyClick(w.cmdok, Qt::Key_Return);
    EXPECT_EQ(f.notifier.texts(), QStringList{"口令已更改，请用新口令登录！"});
    // The stored hash is checked through OperatorRecords: it matches the new password and no
    // longer matches the old one.
    records::OperatorRecords operators(f.db());
    EXPECT_TRUE(operators.matchingHash("管理员", "Kv2026").has_value());
    EXPECT_FALSE(operators.matchingHash("管理员", "old").has_value());
    // Enter on 退出 closes the window as its click does.
    w.CmdCancel->setFocus();
    QTest::keyClick(w.CmdCancel, Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
}

// The core's derivation gives what Qt's own PBKDF2 gives.
TEST(Passwords, DerivationAgreesWithQtPasswordDigestor) {
    // The salts differ in length and content, and iteration counts of 1, 7 and 1000 with a 32-byte
    // output are compared against QPasswordDigestor.
    const QByteArray salts[] = {"salt", "0123456789abcdef", QByteArray(16, '\0')};
    for (const QByteArray& salt : salts)
        for (int iterations : {1, 7, 1000})
            EXPECT_EQ(
                Pbkdf2Sha256("口令", salt, iterations, 32),
                QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "口令", salt, iterations, 32));
}
