#include "Files.h"
#include "Notifier.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kav;

namespace {
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(Files, FileExistsOnlyForRealFilesByFullPath) {
    QTemporaryDir dir;
    const QString file = dir.filePath("jbk.mdb");
    writeFile(file, "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("   "));
    EXPECT_FALSE(FileExists("jbk.mdb"));                        // relative
    EXPECT_FALSE(FileExists(dir.filePath("nofolder/jbk.mdb"))); // folder missing
    EXPECT_FALSE(FileExists(dir.path()));                       // a folder, not a file
}

TEST(Files, DriveInfoNeedsAnAbsolutePath) {
    CurrentDriveInfo().VolumeName = "unchanged";
    EXPECT_FALSE(GetDriveInfo("relative/path"));
    EXPECT_EQ(CurrentDriveInfo().VolumeName, "unchanged");
    QTemporaryDir dir;
    ASSERT_TRUE(GetDriveInfo(dir.path()));
    EXPECT_EQ(CurrentDriveInfo().IsReady, "1");
    EXPECT_EQ(CurrentDriveInfo().SerialNumber.size(), 9);
    EXPECT_EQ(CurrentDriveInfo().SerialNumber[4], '.');
    EXPECT_FALSE(GetDriveKind(dir.path()).isEmpty());
    EXPECT_EQ(GetDriveKind("nowhere"), "");
}

TEST(Files, DriveKindsFromTheMount) {
    struct Case {
        const char* fs;
        bool removable;
        int type;
    } cases[] = {{"ext4", false, 2}, {"vfat", true, 1},   {"ext4", true, 1},
                 {"nfs4", false, 3}, {"cifs", false, 3},  {"iso9660", true, 4},
                 {"udf", false, 4},  {"tmpfs", false, 5}, {"", false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DriveTypeOf(c.fs, c.removable, false), c.type) << c.fs;
}

TEST(Files, CopyFileOverReplacesAndReportsFailures) {
    QTemporaryDir dir;
    const QString src = dir.filePath("a.mdb");
    const QString dst = dir.filePath("b.mdb");
    writeFile(src, "new");
    writeFile(dst, "old");
    RecordingNotifier n;
    EXPECT_TRUE(CopyFileOver(src, dst, n));
    EXPECT_EQ(readFile(dst), "new");
    EXPECT_TRUE(n.entries.isEmpty());
    // Into a folder ending in a separator, the copy keeps its name.
    QDir(dir.path()).mkdir("sub");
    EXPECT_TRUE(CopyFileOver(src, dir.filePath("sub") + "/", n));
    EXPECT_EQ(readFile(dir.filePath("sub/a.mdb")), "new");
    // Onto a folder that does not exist: the box, and false.
    EXPECT_FALSE(CopyFileOver(src, dir.filePath("nofolder/b.mdb"), n));
    ASSERT_EQ(n.entries.size(), 1);
    EXPECT_EQ(n.entries[0].title, "Errors detected");
    EXPECT_TRUE(n.entries[0].text.contains("Error while copying a file"));
    EXPECT_TRUE(n.entries[0].text.contains("FROM: " + src));
    // A file is never copied onto itself.
    EXPECT_FALSE(CopyFileOver(dst, dst, n));
    EXPECT_EQ(readFile(dst), "new");
    // No temporary file is left behind.
    EXPECT_FALSE(QFile::exists(dst + ".copying"));
}

TEST(Files, FolderHelpers) {
    QTemporaryDir dir;
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_TRUE(FolderExists(dir.path() + "/"));
    EXPECT_TRUE(FolderExists(dir.filePath("data.old"))); // named like a file: its parent is tested
    EXPECT_FALSE(FolderExists(dir.filePath("nothere")));
    EXPECT_EQ(StripBackslash(" /a/b/ "), "/a/b");
    EXPECT_EQ(StripBackslash("/a/b"), "/a/b");
    EXPECT_EQ(AddBackslash(" /a/b "), "/a/b/");
    EXPECT_EQ(AddBackslash("/a/b/"), "/a/b/");
}
