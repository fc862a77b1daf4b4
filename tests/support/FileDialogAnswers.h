#pragma once
// The clerk in the file dialogs a window opens, one after another: in each, goes to a folder,
// types a name into 文件名： and presses 保存 (or 打开). The questions a dialog asks meanwhile are
// answered by the test's notifier. A dialog still open after that (the clerk would not replace a
// file) is given up with 取消, and so is every dialog after the names run out.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kav::test {

class FileDialogAnswers {
  public:
    FileDialogAnswers(const QString& folder, const QStringList& typed) : m_folder(folder), m_typed(typed) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }

    // Each dialog answered: its title, the name it proposed, and whether it stayed open after
    // 保存 was pressed.
    QStringList titles, proposed;
    QList<bool> stayedOpen;

  private:
    void answer() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool()) return;
        dialog->setProperty("answered", true);
        titles << dialog->windowTitle();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        proposed << (name ? name->text() : QString());
        if (m_typed.isEmpty() || !name) {
            stayedOpen << true;
            dialog->reject();
            return;
        }
        dialog->setDirectory(m_folder);
        // Typed over what the dialog proposed.
        name->setFocus();
        name->selectAll();
        name->insert(m_typed.takeFirst());
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* ok = buttons ? buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                                        ? QDialogButtonBox::Save
                                                        : QDialogButtonBox::Open)
                                  : nullptr;
        if (ok) ok->click();
        stayedOpen << dialog->isVisible();
        if (dialog->isVisible()) dialog->reject();
    }

    QString m_folder;
    QStringList m_typed;
    QTimer m_timer;
};

} // namespace kav::test
