#pragma once
// Every file the clerk picks is picked here, in one dialog: Qt's own (the same on every desktop,
// not the desktop's), in Chinese, opening in the folder the clerk last used for that kind of file.
//
// The dialog never reads a file to find its type: the icon and the type column come from the
// name alone. Reading the database's -wal or -shm beside it would close a descriptor of those
// files, which drops every lock SQLite holds on them in this process.

#include <QString>

#include <functional>

class QWidget;

namespace kav {

class Notifier;
class Settings;
struct UiContext;

// The kinds of file, each with the folder it was last picked in.
enum class FileKind {
    Database, // an earlier installation's jbk.mdb, taken over by the migration
    Exchange, // the file of a backup or a restore
    Sheet,    // the spreadsheets imported
    Export,   // the spreadsheets written, always under the ending "xlsx"
    Pdf,      // the printed forms saved as PDF, always under the ending "pdf"
};

struct FileQuestion {
    FileKind kind = FileKind::Sheet;
    QString title;
    // Qt's filter text, "Excel 工作簿 (*.xlsx)"; empty for every file.
    QString filter;
    // A file to be written is asked with this name proposed.
    bool save = false;
    QString proposedName;
};

// The ending a file of the kind is written under ("xlsx", "pdf"); empty for any name.
QString EndingOf(FileKind kind);

// The name a file of that ending is written under: a name that does not end in "." and the ending
// gets it, "工资表" and "工资表.2024" alike (no program opens a workbook or a PDF under another
// name); where no ending is asked for, the name stands as it is.
QString FileNameWithEnding(const QString& name, const QString& ending);

// Where the dialogs keep their folders: the settings beside the program, and that folder itself
// (the database file stands there); the notifier tells the clerk a file cannot be taken and asks
// about replacing one (without it, no file is replaced).
struct FilePlaces {
    Settings* settings = nullptr; // nothing is kept without it
    QString programFolder;
    Notifier* notifier = nullptr;
    // The database file the program works on (UiContext::databasePath()); without it, the one
    // jbk.mdb in the program folder leads to.
    std::function<QString()> databaseFile;
};
// The places of the program's settings and folder.
FilePlaces FilePlacesOf(UiContext& ctx);

// Asks modally, in the folder the clerk last picked a file of that kind in while it exists (at
// first the home folder; an earlier installation's database is looked for beside the program
// folder); the chosen file, empty when the clerk gave up. Its folder is kept for the kind.
// The database file and the files beside it are no sheet, export or PDF: the clerk is told so and
// asked again, and their folder is not kept. (Backup and restore refuse them with words of their
// own.) An export or a PDF gets its ending in the dialog itself, when 保存 is pressed, before the
// dialog asks whether a file of that name, the name really written, is to be replaced.
// A file to be written is given as the place its name leads to (WhereNameLeads): the place the
// question was asked about and the check made on, for the writer to write. A name that leads
// nowhere a file can be (a "/" after a file, a link into a folder not there) is refused with its
// cause in the dialog; a name that is a link is asked about by the file it leads to.
QString AskForFile(QWidget* parent, const FilePlaces& places, const FileQuestion& question);

} // namespace kav
