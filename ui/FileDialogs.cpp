#include "FileDialogs.h"

#include "NamePlaces.h"
#include "Notifier.h"
#include "Settings.h"
#include "UiContext.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>

#include <algorithm>

namespace kav {

namespace {

QLocale chinese() {
    return QLocale(QLocale::Chinese, QLocale::China);
}

QString keyOf(FileKind kind) {
    switch (kind) {
    case FileKind::Database:
        return QStringLiteral("database");
    case FileKind::Exchange:
        return QStringLiteral("exchange");
    case FileKind::Sheet:
        return QStringLiteral("sheets");
    case FileKind::Export:
        return QStringLiteral("exports");
    case FileKind::Pdf:
        return QStringLiteral("pdf");
    }
    return QStringLiteral("other");
}

// Icons and types from a file's name alone. Qt's own provider asks the MIME database about the
// file, which opens and reads any file whose name it does not know (jbk.mdb-shm, jbk.mdb-wal).
class NameOnlyIcons : public QFileIconProvider {
  public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) return icon(Drive);
        if (info.isDir()) return icon(Folder);
        const QList<QMimeType> types = m_mime.mimeTypesForFileName(info.fileName());
        const QIcon plain = icon(File);
        if (types.isEmpty()) return plain;
        return QIcon::fromTheme(types.first().iconName(),
                                QIcon::fromTheme(types.first().genericIconName(), plain));
    }
    QString type(const QFileInfo& info) const override {
        if (info.isRoot()) return QStringLiteral("驱动器");
        if (info.isDir()) return QStringLiteral("文件夹");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
    }

  private:
    QMimeDatabase m_mime;
};

// The columns of the list in Chinese, their dates and sizes written the Chinese way, whatever the
// language of the system.
class ChineseColumns : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == 1 && !files->isDir(source))
                return chinese().formattedDataSize(files->size(source));
            if (index.column() == 3)
                return chinese().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QStringList names = {QStringLiteral("名称"), QStringLiteral("大小"),
                                          QStringLiteral("类型"), QStringLiteral("修改日期")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < names.size())
            return names.at(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

NameOnlyIcons& icons() {
    static NameOnlyIcons provider;
    return provider;
}

// The folder a dialog of the kind opens in: the one the clerk last picked a file of that kind
// in, while it exists; at first the home folder, the earlier installation's search beginning
// beside the program folder.
QString StartFolder(const FilePlaces& places, FileKind kind) {
    if (places.settings) {
        const QString kept = places.settings->lastFolder(keyOf(kind));
        if (!kept.isEmpty() && QFileInfo(kept).isDir()) return kept;
    }
    // An earlier installation stands beside this one more often than anywhere else.
    if (kind == FileKind::Database && !places.programFolder.isEmpty()) {
        const QString beside = QFileInfo(places.programFolder).absolutePath();
        if (QFileInfo(beside).isDir()) return beside;
    }
    return QDir::homePath();
}

} // namespace

QString EndingOf(FileKind kind) {
    switch (kind) {
    case FileKind::Export:
        return QStringLiteral("xlsx");
    case FileKind::Pdf:
        return QStringLiteral("pdf");
    case FileKind::Database:
    case FileKind::Exchange:
    case FileKind::Sheet:
        break;
    }
    return QString();
}

namespace {

// Keeps the folder of a chosen file as the kind's.
void RememberFolder(const FilePlaces& places, FileKind kind, const QString& chosenFile) {
    if (!places.settings || chosenFile.isEmpty()) return;
    places.settings->setLastFolder(keyOf(kind), QFileInfo(chosenFile).absolutePath());
}

// Whether a chosen file is the database or a file beside it where a sheet, export or PDF is asked:
// the file the program works on, or the one jbk.mdb in the program folder leads to now.
bool IsRefusedDatabaseFile(const FilePlaces& places, const FileQuestion& question, const QString& chosen) {
    if (question.kind == FileKind::Exchange || question.kind == FileKind::Database) return false;
    if (chosen.isEmpty()) return false;
    QStringList databases;
    if (places.databaseFile) databases << places.databaseFile();
    if (!places.programFolder.isEmpty())
        databases << QDir(places.programFolder).filePath(QStringLiteral("jbk.mdb"));
    return std::any_of(databases.cbegin(), databases.cend(), [&](const QString& database) {
        return !database.isEmpty() && IsDatabaseFileOrCompanion(chosen, database);
    });
}

// Qt's widget dialog (the desktop's own would find the types of the files by reading them). A
// file written under an ending of its kind takes it here, when the clerk presses 保存, so the
// question whether to replace a file is asked about the name that is then written; the file is
// given as the place that name leads to, the one asked about.
class FileDialog : public QFileDialog {
  public:
    FileDialog(QWidget* parent, const FilePlaces& places, const FileQuestion& question)
        : QFileDialog(parent), m_places(places), m_question(question) {}

    // The file the clerk chose, empty when none: for a file to be written, the place its name
    // leads to.
    QString chosen() const {
        if (!m_chosen.isEmpty()) return m_chosen;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }
    // The name the clerk chose it by, in the folder the clerk was in.
    QString named() const { return m_named.isEmpty() ? chosen() : m_named; }

    void accept() override {
        if (acceptMode() != AcceptSave) {
            QFileDialog::accept();
            return;
        }
        // A name typed without a point has the default suffix already; one with another
        // ending gets it too.
        const QStringList files = selectedFiles();
        if (files.isEmpty()) return;
        if (QFileInfo(files.first()).isDir()) {
            // A folder is opened, as the dialog does.
            QFileDialog::accept();
            return;
        }
        const QString path = FileNameWithEnding(files.first(), EndingOf(m_question.kind));
        if (QFileInfo(path).isDir()) {
            setDirectory(path);
            return;
        }
        // The name is read once, the system's way: what is asked about and checked is the place
        // written.
        const NamePlace where = WhereNameLeads(path);
        const QString shown = QDir::toNativeSeparators(path);
        if (!where.leads()) {
            if (m_places.notifier)
                m_places.notifier->message(
                    windowTitle(), NotFollowedText(shown, where) + QStringLiteral("。请另选一个文件名。"),
                    MsgIcon::Warning);
            return;
        }
        // A file of the database is refused once the dialog has closed; nothing is asked about it.
        if (QFileInfo::exists(where.place) && !IsRefusedDatabaseFile(m_places, m_question, where.place)) {
            const QString question =
                where.link ? QStringLiteral(
                                 "%1 是一个链接，它指向的文件 %2 已经存在，要替换 %2 吗？（链接本身保留。）")
                                 .arg(shown, QDir::toNativeSeparators(where.place))
                           : QStringLiteral("文件 %1 已经存在，要替换它吗？").arg(shown);
            if (!m_places.notifier || !m_places.notifier->ask(windowTitle(), question,
                                                              MsgButtons::YesNoDefaultNo, MsgIcon::Warning))
                return;
        }
        m_chosen = where.place;
        m_named = path;
        QDialog::accept();
    }

  private:
    FilePlaces m_places;
    FileQuestion m_question;
    QString m_chosen;
    QString m_named;
};

// The dialog ready to be shown in a folder.
FileDialog* NewFileDialog(QWidget* parent, const FilePlaces& places, const FileQuestion& question,
                          const QString& folder) {
    auto* dialog = new FileDialog(parent, places, question);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(&icons());
    dialog->setProxyModel(new ChineseColumns(dialog));
    dialog->setLocale(chinese());
    // Size, type and date are read whole: their columns take the width of what they show, the
    // name the rest.
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    dialog->setWindowTitle(question.title);
    dialog->setAcceptMode(question.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Whether a file is replaced is asked by the dialog's accept, about the file really written.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setFileMode(question.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (question.save) dialog->setDefaultSuffix(EndingOf(question.kind));
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
    dialog->setLabelText(QFileDialog::Accept,
                         question.save ? QStringLiteral("保存") : QStringLiteral("打开"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    dialog->setNameFilter(question.filter.isEmpty() ? QStringLiteral("所有文件 (*)") : question.filter);
    dialog->setDirectory(folder);
    if (question.save && !question.proposedName.isEmpty()) dialog->selectFile(question.proposedName);
    return dialog;
}

} // namespace

QString FileNameWithEnding(const QString& name, const QString& ending) {
    if (ending.isEmpty() || name.isEmpty()) return name;
    const QString end = QLatin1Char('.') + ending;
    return name.endsWith(end, Qt::CaseInsensitive) ? name : name + end;
}

FilePlaces FilePlacesOf(UiContext& ctx) {
    return {&ctx.settings, ctx.folder, &ctx.notifier, [&ctx] { return ctx.databasePath(); }};
}

QString AskForFile(QWidget* parent, const FilePlaces& places, const FileQuestion& question) {
    QString folder = StartFolder(places, question.kind);
    for (;;) {
        FileDialog* dialog = NewFileDialog(parent, places, question, folder);
        QString chosen, named;
        if (dialog->exec() == QDialog::Accepted) {
            chosen = dialog->chosen();
            named = dialog->named();
        }
        delete dialog;
        if (!IsRefusedDatabaseFile(places, question, chosen)) {
            RememberFolder(places, question.kind, named);
            return chosen;
        }
        if (!places.notifier) return QString();
        places.notifier->message(QStringLiteral("系统提示"),
                                 QStringLiteral("%1 是正在使用的数据库文件（或它旁边的文件），不能用来%2。"
                                                "请另选一个文件。")
                                     .arg(QDir::toNativeSeparators(named),
                                          question.save ? QStringLiteral("保存") : QStringLiteral("读取")),
                                 MsgIcon::Warning);
        // Asked again where the clerk was; a folder whose file was refused is not kept.
        folder = QFileInfo(named).absolutePath();
    }
}

} // namespace kav
