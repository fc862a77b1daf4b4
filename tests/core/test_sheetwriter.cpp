// The .xlsx export, read back by openpyxl under Debian's own interpreter.

#include "SheetWriter.h"
#include "WorkbookReadBack.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kav;
using kav::test::ReadWorkbook;

namespace {

// Exports tables through SheetWriter and checks each package by reading it back with ReadWorkbook,
// which gives the workbook as JSON: sheets, titles, sizes, merged ranges and typed cells. Most
// tests build the same seven-column table from statisticTable, whose first column is a hidden key
// that never reaches the file. The tests also check what the target folder holds after each write:
// one finished file, an older file kept unchanged when writing fails, and links left as links.
// When write returns false, errorString is read for the reason.
SheetTable statisticTable() {
    SheetTable t;
    t.sheetName = QStringLiteral("现职人员");
    t.columns = {{SheetColumnKind::Text, 0, true}, // the grid's hidden key column
                 {SheetColumnKind::Text, 10},      {SheetColumnKind::Text, 20}, {SheetColumnKind::Text, 8},
                 {SheetColumnKind::Amount, 10},    {SheetColumnKind::Count, 6}, {SheetColumnKind::Text, 8}};
    t.headerRows = {{QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("身份证号"),
                     QStringLiteral("执行年月"), QStringLiteral("工资"), QString(), QStringLiteral("试用期")},
                    {QString(), QString(), QString(), QString(), QStringLiteral("合计"),
                     QStringLiteral("人数"), QString()}};
    t.merges = {{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 1, 2}, {0, 3, 1, 3}, {0, 4, 0, 5}, {0, 6, 1, 6}};
    t.rows = {
        {QStringLiteral("K1"), QStringLiteral("=x"), QStringLiteral("110101199003071234"),
         QStringLiteral("2006.07"), QStringLiteral("1990.10"), QStringLiteral("12"), QString()},
        {QStringLiteral("K2"), QStringLiteral("李四"), QStringLiteral("11010119900307123X"),
         QStringLiteral("2006.10"), QStringLiteral("356.5"), QStringLiteral("0"), QString()},
        {QStringLiteral("K3"), QStringLiteral("王五"), QStringLiteral("000123"), QStringLiteral("2007.01"),
         QStringLiteral("1,234.00"), QString(), QString()},
        {QStringLiteral("K4"), QStringLiteral("赵六")}, // a short row: the rest blank
    };
    return t;
}

// Lists plain files, hidden ones included, so a leftover temporary part beside the export would
// show up in the comparison.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

// A file that cannot be opened reads as an empty array, which none of the expected contents
// equals.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each case says whether parseNumber takes the text as a number and, if so, its value and how many
// decimals were typed. Blanks around the text are allowed; grouping commas, units, exponents, a
// bare leading point and full-width digits are not. A trailing point counts as zero decimals, and
// "0012" reads as 12.
TEST(SheetWriter, ParsesOnlyPlainDecimalNumbers) {
    struct Case {
        const char* text;
        bool number;
        double value;
        int decimals;
    };
    const Case cases[] = {
        {"1990.10", true, 1990.1, 2},
        {"12", true, 12, 0},
        {" -356.5 ", true, -356.5, 1},
        {"0", true, 0, 0},
        {"", false, 0, 0},
        {"1,234.00", false, 0, 0},
        {"12元", false, 0, 0},
        {"1e5", false, 0, 0},
        {"inf", false, 0, 0},
        {"=1+1", false, 0, 0},
        {"12.", true, 12, 0},
        {".5", false, 0, 0},
        {"１２", false, 0, 0}, // full-width digits are text
        {"1.2.3", false, 0, 0},
        {"-", false, 0, 0},
        {"0012", true, 12, 0},
    };
    for (const Case& c : cases) {
        // These start at values parseNumber never gives, so a number case passes only if both
        // outputs were written.
        double v = -1;
        int d = -1;
        EXPECT_EQ(SheetWriter::parseNumber(QString::fromUtf8(c.text), &v, &d), c.number) << c.text;
        if (c.number) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
            EXPECT_EQ(d, c.decimals) << c.text;
        }
    }
}

TEST(SheetWriter, WritesValuesTypedByColumnWithMergedHeader) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("统计.xlsx"));
    SheetWriter w;
    ASSERT_TRUE(w.write(path, statisticTable())) << w.errorString().toStdString();
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("统计.xlsx")}); // no temporary file left

    const QJsonObject book = ReadWorkbook(path);
    ASSERT_FALSE(book.isEmpty());
    // The cell typed as "=x" must be stored as text, so the workbook carries no formula at all.
    EXPECT_FALSE(book[QStringLiteral("formulas")].toBool());
    const QJsonObject s = book[QStringLiteral("sheets")].toArray().at(0).toObject();
    EXPECT_EQ(s[QStringLiteral("title")].toString(), QStringLiteral("现职人员"));
    // The hidden key column is left out; the empty last column stays.
    EXPECT_EQ(s[QStringLiteral("maxColumn")].toInt(), 6);
    // Two header rows plus four data rows give six rows.
    EXPECT_EQ(s[QStringLiteral("maxRow")].toInt(), 6);
    // Merges are given as first row, first column, last row, last column in table coordinates. The
    // merge on hidden column 0 is dropped and every other one moves one column left: {0, 4, 0, 5}
    // covers columns 4 and 5, which become D and E, hence D1:E1.
    const QStringList merged = [&] {
        QStringList l;
        for (const auto& v : s[QStringLiteral("merged")].toArray())
            l << v.toString();
        return l;
    }();
    EXPECT_EQ(merged, (QStringList{"A1:A2", "B1:B2", "C1:C2", "D1:E1", "F1:F2"}));

    const QJsonObject cells = s[QStringLiteral("cells")].toObject();
    struct Expect {
        const char* cell;
        const char* type;
        QVariant value;
        const char* format;
    };
    // Type "s" is a string cell and "n" a number. Text columns keep what was typed, so identity
    // numbers and "000123" keep their leading zeros and full digits, and months such as "2006.10"
    // stay text; the first identity cell also carries the text format "@". Amount cells become
    // numbers whose format repeats the decimals typed: "1990.10" gives 1990.1 with "0.00", and
    // "356.5" gives "0.0".
    const Expect expected[] = {
        {"A1", "s", QStringLiteral("姓名"), nullptr},
        {"D1", "s", QStringLiteral("工资"), nullptr},
        {"D2", "s", QStringLiteral("合计"), nullptr},
        {"E2", "s", QStringLiteral("人数"), nullptr},
        {"F1", "s", QStringLiteral("试用期"), nullptr},
        {"A3", "s", QStringLiteral("=x"), nullptr},
        {"B3", "s", QStringLiteral("110101199003071234"), "@"},
        {"B4", "s", QStringLiteral("11010119900307123X"), nullptr},
        {"B5", "s", QStringLiteral("000123"), nullptr},
        {"C3", "s", QStringLiteral("2006.07"), nullptr},
        {"C4", "s", QStringLiteral("2006.10"), nullptr},
        {"D3", "n", 1990.1, "0.00"},
        {"D4", "n", 356.5, "0.0"},
        {"D5", "s", QStringLiteral("1,234.00"), nullptr}, // not a number: kept as typed
        {"E3", "n", 12, nullptr},
        {"E4", "n", 0, nullptr},
        {"A6", "s", QStringLiteral("赵六"), nullptr},
    };
    for (const Expect& e : expected) {
        const QJsonObject c = cells[QLatin1String(e.cell)].toObject();
        ASSERT_FALSE(c.isEmpty()) << e.cell;
        EXPECT_EQ(c[QStringLiteral("type")].toString(), QLatin1String(e.type)) << e.cell;
        // Expected numbers are given as double or int QVariants and compared as doubles; every
        // other expectation is compared as text.
        if (e.value.typeId() == QMetaType::Double || e.value.typeId() == QMetaType::Int) {
            EXPECT_DOUBLE_EQ(c[QStringLiteral("value")].toDouble(), e.value.toDouble()) << e.cell;
        } else {
            EXPECT_EQ(c[QStringLiteral("value")].toString(), e.value.toString()) << e.cell;
        }
        if (e.format) {
            EXPECT_EQ(c[QStringLiteral("format")].toString(), QLatin1String(e.format)) << e.cell;
        }
    }
    // Empty fields write no cell. E5 is row K3's empty count, F3 the empty last column, and B6 and
    // D6 lie past the end of the short row K4.
    for (const char* blank : {"E5", "F3", "B6", "D6"})
        EXPECT_FALSE(cells.contains(QLatin1String(blank))) << blank;
}

// Instead of a row list, a table can give rowCount and a rowAt callback. The writer must ask for
// each row once, in order, and the result must read back identical to the workbook written from
// the full list.
TEST(SheetWriter, RowsHandedOverOneAtATimeWriteTheSameSheet) {
    QTemporaryDir dir;
    const SheetTable whole = statisticTable();
    SheetTable streamed = whole;
    streamed.rows.clear();
    streamed.rowCount = int(whole.rows.size());
    QList<int> asked;
    // The lambda captures whole and asked by reference, so both must outlive the write that calls
    // it.
    streamed.rowAt = [&](int r) {
        asked << r;
        return whole.rows[r];
    };
    SheetWriter w;
    const QString a = dir.filePath(QStringLiteral("whole.xlsx"));
    const QString b = dir.filePath(QStringLiteral("streamed.xlsx"));
    ASSERT_TRUE(w.write(a, whole)) << w.errorString().toStdString();
    ASSERT_TRUE(w.write(b, streamed)) << w.errorString().toStdString();
    EXPECT_EQ(asked, (QList<int>{0, 1, 2, 3})); // each row once, in order
    const QJsonObject first = ReadWorkbook(a);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first, ReadWorkbook(b));
}

// One call writes two sheets. The first keeps its headers but has no rows; the second has one
// Count column and no header rows.
TEST(SheetWriter, HeaderOnlyAndSeveralSheets) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xlsx"));
    SheetTable empty = statisticTable();
    empty.rows.clear();
    SheetTable second;
    second.sheetName = QStringLiteral("现职人员"); // a clash: the name is made unique
    second.columns = {{SheetColumnKind::Count}};
    second.rows = {{QStringLiteral("7")}};
    SheetWriter w;
    ASSERT_TRUE(w.write(path, {empty, second})) << w.errorString().toStdString();
    const QJsonObject book = ReadWorkbook(path);
    const QJsonArray sheets = book[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(sheets.size(), 2);
    // The active sheet is the first one, under its own title.
    EXPECT_EQ(book[QStringLiteral("active")].toString(), QStringLiteral("现职人员"));
    // Only the two header rows remain.
    EXPECT_EQ(sheets[0].toObject()[QStringLiteral("maxRow")].toInt(), 2);
    EXPECT_NE(sheets[1].toObject()[QStringLiteral("title")].toString(), QStringLiteral("现职人员"));
    // With no header rows, the "7" sits in A1 and is written as a number because its column is a
    // Count.
    EXPECT_DOUBLE_EQ(sheets[1]
                         .toObject()[QStringLiteral("cells")]
                         .toObject()[QStringLiteral("A1")]
                         .toObject()[QStringLiteral("value")]
                         .toDouble(),
                     7);
}

// The placeholder is replaced, not appended to: the result starts with the zip signature "PK" and
// is the only file in the folder.
TEST(SheetWriter, ReplacesAnOlderFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older export");
    }
    SheetWriter w;
    ASSERT_TRUE(w.write(path, statisticTable())) << w.errorString().toStdString();
    EXPECT_TRUE(contents(path).startsWith("PK"));
    EXPECT_EQ(filesIn(dir.path()).size(), 1);
    EXPECT_FALSE(ReadWorkbook(path).isEmpty());
}

// Three targets that cannot be written: a file in a missing folder, a path naming an existing
// folder, and an empty path. Each one gives false and a non-empty errorString.
TEST(SheetWriter, RefusesWhereItCannotWriteAndSaysWhy) {
    QTemporaryDir dir;
    SheetWriter w;
    const QString missing = dir.filePath(QStringLiteral("没有的文件夹/x.xlsx"));
    EXPECT_FALSE(w.write(missing, statisticTable()));
    // The message names the missing folder, and nothing appears at the path.
    EXPECT_TRUE(w.errorString().contains(QStringLiteral("没有的文件夹"))) << w.errorString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.xlsx")));
    EXPECT_FALSE(w.write(dir.filePath(QStringLiteral("folder.xlsx")), statisticTable()));
    EXPECT_FALSE(w.errorString().isEmpty());
    // The folder in the way is neither removed nor replaced.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.xlsx"))).isDir());

    EXPECT_FALSE(w.write(QString(), statisticTable()));
    EXPECT_FALSE(w.errorString().isEmpty());
}

// A full disk, simulated by a file-size limit on this process: the older file stays as it was
// and nothing else is left in the folder. At both limits the parts assembled on the way are cut
// short while the package around them is still written without a complaint from the library.
TEST(SheetWriter, FullDiskKeepsTheOlderFile) {
    // Twenty thousand rows make the package larger than both limits tried below.
    SheetTable big = statisticTable();
    big.rows.clear();
    for (int i = 0; i < 20000; ++i)
        big.rows.append({QStringLiteral("K%1").arg(i), QStringLiteral("姓名%1").arg(i),
                         QStringLiteral("110101199003071234"), QStringLiteral("2006.07"),
                         QStringLiteral("1990.10"), QStringLiteral("1"), QString()});
    // Each limit gets a fresh folder holding a placeholder in place of the older export.
    for (const rlim_t limit : {rlim_t(16 * 1024), rlim_t(400 * 1024)}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("统计.xlsx"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the older export");
        }
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = limit;
        // The limit covers every file this process writes, so it is in force only around the call
        // to write.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        SheetWriter w;
        const bool ok = w.write(path, big);
        // The limit and the signal handler are restored before any check, so the reads below run
        // without them.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(ok) << "limit " << limit;
        EXPECT_FALSE(w.errorString().isEmpty());
        // The placeholder is unchanged and nothing else is in the folder, so every partial output
        // was removed.
        EXPECT_EQ(contents(path), QByteArray("the older export"));
        EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("统计.xlsx")});
    }
}

// A disk that really fills up: a small file system of its own, mounted in a child process that
// has a mount namespace of its own (so nothing outside sees it). The clerk reads the cause in
// Chinese first; the library's words come only after it, as the detail.
TEST(SheetWriter, AFullDiskIsSaidInChineseFirst) {
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkdir(disk));
    const QString said = dir.filePath(QStringLiteral("said.txt"));
    SheetTable big = statisticTable();
    big.rows.clear();
    for (int i = 0; i < 20000; ++i)
        big.rows.append({QStringLiteral("K%1").arg(i), QStringLiteral("姓名%1").arg(i),
                         QStringLiteral("110101199003071234"), QStringLiteral("2006.07"),
                         QStringLiteral("1990.10"), QStringLiteral("1"), QString()});
    // The mount happens in a child process, so neither the namespace change nor the small file
    // system reaches the test process. The child reports only through its exit status and
    // said.txt, which lies outside the mounted folder.
    const pid_t child = ::fork();
    if (child == 0) {
        // A process with one thread may take a user namespace; root needs none.
        if (::unshare(CLONE_NEWNS | (::geteuid() == 0 ? 0 : CLONE_NEWUSER)) != 0) ::_exit(2);
        // Every mount is made private first, so the tmpfs mounted next does not spread to the
        // namespace the child came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(2);
        // A 64 KiB tmpfs is mounted over the folder; the export of twenty thousand rows cannot fit
        // in it.
        if (::mount("kavlor", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0) ::_exit(2);
        SheetWriter w;
        const bool ok = w.write(disk + QStringLiteral("/统计.xlsx"), big);
        QFile out(said);
        // Exit status 3 means the message could not be saved, and the parent then fails on the
        // status check.
        if (!out.open(QIODevice::WriteOnly)) ::_exit(3);
        out.write(w.errorString().toUtf8());
        out.close();
        ::_exit(ok ? 1 : 0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Only the setup steps exit with 2, so the test is skipped where namespaces or mounts are not
    // allowed. Status 1 means the write succeeded on the full disk.
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no mount namespace for a small file system here";
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the export did not fail on a full disk";
    const QString text = QString::fromUtf8(contents(said));
    // Only the first line is checked. It must open with "导出文件 ", name the cause "磁盘已满", and hold
    // none of the library's English words, which may follow on later lines.
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(first.startsWith(QStringLiteral("导出文件 "))) << text.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("磁盘已满"))) << text.toStdString();
    for (const char* foreign : {"zip", "ZIP", "error", "No space"})
        EXPECT_FALSE(first.contains(QLatin1String(foreign))) << text.toStdString();
}

// A workbook is written where its name leads as the system follows it: a link up out of a linked
// folder is the file beside the folder it leads to (the link stays, and the file its text would
// name if ".." were taken as text is left as it was); a link the system follows to no file (a "/"
// after a file's name) writes nothing anywhere.
TEST(SheetWriter, AWorkbookIsWrittenWhereItsNameLeads) {
    QTemporaryDir dir;
    // The canonical path is used, so paths built from it match where the system really writes even
    // if the temporary folder sits behind a link.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("program")) &&
                QDir(root).mkpath(QStringLiteral("elsewhere/folder")));
    const QString program = root + QStringLiteral("/program");
    {
        QFile f(program + QStringLiteral("/jbk.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the database");
    }
    // "sub" points into elsewhere/folder. "统计.xlsx" holds the relative text "sub/../jbk.mdb",
    // which the system resolves through sub to elsewhere/jbk.mdb, while reading ".." as text would
    // land on program/jbk.mdb. "slash.xlsx" ends in a slash after a file's name and resolves to
    // nothing.
    const std::pair<QString, QString> links[] = {
        {QStringLiteral("sub"), root + QStringLiteral("/elsewhere/folder")},
        {QStringLiteral("统计.xlsx"), QStringLiteral("sub/../jbk.mdb")},
        {QStringLiteral("slash.xlsx"), program + QStringLiteral("/jbk.mdb/")},
    };
    for (const auto& [name, to] : links)
        ASSERT_EQ(
            ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(program + "/" + name).constData()),
            0);
    // writtenAt is the place where the workbook must appear.
    const struct {
        QString name;
        QString writtenAt; // empty: nowhere
    } cases[] = {
        {QStringLiteral("统计.xlsx"), root + QStringLiteral("/elsewhere/jbk.mdb")},
        {QStringLiteral("slash.xlsx"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        SheetWriter w;
        EXPECT_EQ(w.write(program + "/" + c.name, statisticTable()), !c.writtenAt.isEmpty())
            << w.errorString().toStdString();
        // A refused write must say "到不了" in its message.
        if (c.writtenAt.isEmpty())
            EXPECT_TRUE(w.errorString().contains(QStringLiteral("到不了"))) << w.errorString().toStdString();
        else
            EXPECT_TRUE(contents(c.writtenAt).startsWith("PK"));
        // In both cases the database that the link text seems to name stays untouched.
        EXPECT_EQ(contents(program + QStringLiteral("/jbk.mdb")), "the database");
        // The link is not replaced by a regular file.
        EXPECT_TRUE(QFileInfo(program + "/" + c.name).isSymLink());
        // Only the original entries remain; "sub" links to a folder, so it is not among the files
        // listed.
        QStringList left = QDir(program).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.sort();
        EXPECT_EQ(left, QStringList({QStringLiteral("jbk.mdb"), QStringLiteral("slash.xlsx"),
                                     QStringLiteral("统计.xlsx")}))
            << "nothing is left beside the links";
    }
}
