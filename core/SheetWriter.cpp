#include "SheetWriter.h"

#include "FileErrors.h"
#include "NamePlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <xlsxwriter.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kav {

namespace {

quint32 le32(const uchar* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 le16(const uchar* p) {
    return quint16(p[0] | p[1] << 8);
}

// The name of a document's root element: the first tag that is neither a declaration nor a
// comment.
QByteArray rootElement(const QByteArray& head) {
    qsizetype i = 0;
    while (true) {
        i = head.indexOf('<', i);
        if (i < 0 || i + 1 >= head.size()) return {};
        const char c = head.at(i + 1);
        if (c != '?' && c != '!') break;
        ++i;
    }
    qsizetype end = i + 1;
    while (end < head.size() && !strchr(" \t\r\n/>", head.at(end)))
        ++end;
    return head.mid(i + 1, end - i - 1);
}

// libxlsxwriter assembles each part in a temporary file without checking its writes, so a full
// disk can leave a part cut short inside an otherwise sound zip. Every part is inflated again:
// its size and checksum must match the directory, and each XML part must end with the closing
// tag of its root element.
QString checkPackage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return f.errorString();
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) return f.errorString();
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    const QString cut = QStringLiteral("写出的文件不完整（磁盘已满或不能写入？）");
    qsizetype eocd = -1;
    for (qsizetype i = n - 22; i >= 0 && i >= n - 22 - 65535; --i)
        if (le32(d + i) == 0x06054b50u) {
            eocd = i;
            break;
        }
    if (eocd < 0) return cut;
    const int entries = le16(d + eocd + 10);
    qsizetype cd = le32(d + eocd + 16);
    if (entries == 0) return cut;
    for (int e = 0; e < entries; ++e) {
        if (cd + 46 > n || le32(d + cd) != 0x02014b50u) return cut;
        const int method = le16(d + cd + 10);
        const quint32 crc = le32(d + cd + 16);
        const qsizetype packed = le32(d + cd + 20);
        const qsizetype size = le32(d + cd + 24);
        const int nameLen = le16(d + cd + 28);
        const qsizetype local = le32(d + cd + 42);
        if (cd + 46 + nameLen > n) return cut;
        const QByteArray name(reinterpret_cast<const char*>(d + cd + 46), nameLen);
        cd += 46 + nameLen + le16(d + cd + 30) + le16(d + cd + 32);
        if (local + 30 > n || le32(d + local) != 0x04034b50u) return cut;
        const qsizetype start = local + 30 + le16(d + local + 26) + le16(d + local + 28);
        if (start + packed > n) return cut;

        QByteArray head, tail;
        uLong sum = crc32(0, nullptr, 0);
        qsizetype total = 0;
        auto take = [&](const uchar* p, qsizetype len) {
            sum = crc32(sum, p, uInt(len));
            total += len;
            if (head.size() < 512) head.append(reinterpret_cast<const char*>(p), qMin<qsizetype>(len, 512));
            tail.append(reinterpret_cast<const char*>(p), len);
            if (tail.size() > 512) tail = tail.right(512);
        };
        if (method == 0) {
            take(d + start, packed);
        } else if (method == 8) {
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return cut;
            z.next_in = const_cast<uchar*>(d + start);
            z.avail_in = uInt(packed);
            uchar buffer[65536];
            int rc = Z_OK;
            while (rc == Z_OK) {
                z.next_out = buffer;
                z.avail_out = sizeof buffer;
                rc = inflate(&z, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END) break;
                take(buffer, qsizetype(sizeof buffer - z.avail_out));
            }
            inflateEnd(&z);
            if (rc != Z_STREAM_END) return cut;
        } else {
            return cut;
        }
        if (total != size || sum != crc) return cut;
        if (name.endsWith(".xml") || name.endsWith(".rels")) {
            const QByteArray root = rootElement(head);
            const QByteArray end = tail.trimmed();
            if (root.isEmpty() || !(end.endsWith("</" + root + ">") || (end.endsWith("/>") && total < 512)))
                return cut;
        }
    }
    return {};
}

QString sheetNameFor(const QString& wanted, int index, QSet<QString>& used) {
    QString name = wanted.trimmed();
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    name.replace(bad, QStringLiteral("_"));
    if (name.startsWith(QLatin1Char('\''))) name[0] = QLatin1Char('_');
    if (name.isEmpty()) name = QStringLiteral("Sheet%1").arg(index + 1);
    name = name.left(31);
    QString candidate = name;
    for (int k = 2; used.contains(candidate.toLower()); ++k) {
        const QString suffix = QStringLiteral("(%1)").arg(k);
        candidate = name.left(31 - suffix.size()) + suffix;
    }
    used.insert(candidate.toLower());
    return candidate;
}

// Owns the workbook until it is closed, so every early return frees it.
struct Workbook {
    lxw_workbook* book = nullptr;
    // An abandoned workbook is freed without being written out.
    ~Workbook() {
        if (book) lxw_workbook_free(book);
    }
    lxw_error close() {
        lxw_workbook* b = book;
        book = nullptr;
        return workbook_close(b);
    }
};

QString cellName(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace

bool SheetWriter::parseNumber(const QString& text, double* value, int* decimals) {
    // Scanned by hand: this runs for every amount and count of an export.
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
    const qsizetype intStart = i;
    while (i < n && t[i] >= u'0' && t[i] <= u'9')
        ++i;
    if (i == intStart) return false;
    int places = 0;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9')
            ++i, ++places;
    }
    if (i != n) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    if (value) *value = v;
    if (decimals) *decimals = places;
    return true;
}

bool SheetWriter::write(const QString& path, const QList<SheetTable>& tables) {
    m_error.clear();
    if (path.trimmed().isEmpty() || QFileInfo(path).fileName().isEmpty()) {
        m_error = QStringLiteral("没有给出导出文件名。");
        return false;
    }
    // Written where the name leads as the system follows it: a link is the file it leads to (the
    // rename below replaces that file, and the link stays); a name that leads nowhere a file can
    // be is not written by any other reading.
    const NamePlace where = WhereNameLeads(path);
    if (!where.leads()) {
        m_error = QStringLiteral("导出文件未能写入：%1。")
                      .arg(NotFollowedText(QDir::toNativeSeparators(path), where));
        return false;
    }
    const QFileInfo target(where.place);
    if (target.isDir()) {
        m_error = QStringLiteral("%1 是文件夹，不能作为导出文件。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    for (const SheetTable& t : tables)
        if (t.headerRows.size() + t.size() > LXW_ROW_MAX) {
            m_error = QStringLiteral("数据行数超过工作表的上限（%1 行），未导出。").arg(LXW_ROW_MAX);
            return false;
        }

    // The workbook is written to a temporary file in the target's own folder, so the final
    // rename stays on one file system and replaces the older file in one step.
    QTemporaryFile temp(target.absoluteFilePath() + QStringLiteral(".XXXXXX.tmp"));
    errno = 0;
    if (!temp.open()) {
        const int e = errno;
        m_error = QStringLiteral("不能在文件夹 %1 中写入文件：%2")
                      .arg(QDir::toNativeSeparators(target.absolutePath()),
                           e ? FileErrorReason(e) : temp.errorString());
        if (e) m_error += QStringLiteral("\n（详细信息：%1）").arg(temp.errorString());
        return false;
    }
    const QString tempPath = temp.fileName();
    temp.close();

    // The cause for the clerk first; what the library or the system said only as the detail.
    auto fail = [&](const QString& why, const QString& detail = {}) {
        m_error = QStringLiteral("导出文件 %1 未能写入：%2。").arg(QDir::toNativeSeparators(path), why);
        if (!detail.isEmpty()) m_error += QStringLiteral("\n（详细信息：%1）").arg(detail);
        return false;
    };
    auto failOfSystem = [&](int error) {
        return fail(FileErrorReason(error), QString::fromLocal8Bit(strerror(error)));
    };

    Workbook wb;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tempName = QFile::encodeName(tempPath);
    wb.book = workbook_new_opt(tempName.constData(), &options);
    if (!wb.book) return fail(QStringLiteral("不能建立工作簿"));

    lxw_format* header = workbook_add_format(wb.book);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(header);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format* text = workbook_add_format(wb.book);
    format_set_border(text, LXW_BORDER_THIN);
    // "@" keeps a clerk's later typing into these cells text as well.
    format_set_num_format(text, "@");
    lxw_format* count = workbook_add_format(wb.book);
    format_set_border(count, LXW_BORDER_THIN);
    QHash<int, lxw_format*> amountFormats;
    auto amountFormat = [&](int decimals) {
        decimals = qMin(decimals, 10);
        lxw_format*& f = amountFormats[decimals];
        if (!f) {
            f = workbook_add_format(wb.book);
            format_set_border(f, LXW_BORDER_THIN);
            const QByteArray pattern = decimals ? "0." + QByteArray(decimals, '0') : QByteArray("0");
            format_set_num_format(f, pattern.constData());
        }
        return f;
    };

    QSet<QString> usedNames;
    for (int s = 0; s < tables.size(); ++s) {
        const SheetTable& t = tables[s];
        const QByteArray sheetName = sheetNameFor(t.sheetName, s, usedNames).toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb.book, sheetName.constData());
        if (!ws) return fail(QStringLiteral("不能建立工作表"));

        // Where each table column lands once omitted columns are left out (-1: left out).
        QList<int> place(t.columns.size(), -1);
        int width = 0;
        for (int c = 0; c < t.columns.size(); ++c)
            if (!t.columns[c].omitted) place[c] = width++;
        if (width > LXW_COL_MAX) return fail(QStringLiteral("列数超过工作表的上限"));

        auto check = [&](lxw_error rc, int row, int column) {
            if (rc == LXW_NO_ERROR) return true;
            fail(QStringLiteral("单元格 %1 不能写入").arg(cellName(row, column)),
                 QString::fromUtf8(lxw_strerror(rc)));
            return false;
        };

        for (int c = 0; c < t.columns.size(); ++c)
            if (place[c] >= 0 && t.columns[c].width > 0)
                worksheet_set_column(ws, lxw_col_t(place[c]), lxw_col_t(place[c]), t.columns[c].width,
                                     nullptr);

        // The workbook keeps one row in memory at a time (a province's export would otherwise
        // hold every cell), so rows are written strictly in order: the header rows cell by cell,
        // a merged area's first cell with its caption and the cells it covers blank, and the area
        // itself once its last row is written.
        struct Area {
            int firstRow, firstColumn, lastRow, lastColumn;
            int firstCaption; // the table column holding the area's caption
        };
        QList<Area> areas;
        QSet<quint64> covered;
        for (const SheetMerge& m : t.merges) {
            int first = -1, last = -1;
            for (int c = qMax(0, m.firstColumn); c <= m.lastColumn && c < t.columns.size(); ++c)
                if (place[c] >= 0) {
                    if (first < 0) first = place[c];
                    last = place[c];
                }
            if (first < 0 || m.firstRow < 0 || m.lastRow < m.firstRow || m.lastRow >= t.headerRows.size())
                continue;
            if (first == last && m.firstRow == m.lastRow) continue;
            for (int r = m.firstRow; r <= m.lastRow; ++r)
                for (int c = qMax(0, m.firstColumn); c <= m.lastColumn; ++c)
                    if (r != m.firstRow || c != m.firstColumn) covered.insert(quint64(r) << 32 | quint32(c));
            areas << Area{m.firstRow, first, m.lastRow, last, m.firstColumn};
        }
        for (int r = 0; r < t.headerRows.size(); ++r) {
            for (int c = 0; c < t.columns.size(); ++c) {
                if (place[c] < 0) continue;
                const QString caption =
                    c < t.headerRows[r].size() && !covered.contains(quint64(r) << 32 | quint32(c))
                        ? t.headerRows[r][c]
                        : QString();
                const QByteArray utf8 = caption.toUtf8();
                const lxw_error rc =
                    caption.isEmpty() ? worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(place[c]), header)
                                      : worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(place[c]),
                                                               utf8.constData(), header);
                if (!check(rc, r, place[c])) return false;
            }
            // An area ending on this row is declared while the row is open; of its cells in the
            // rows above, the ones written there stay, with the same caption and format.
            for (const Area& area : areas) {
                if (area.lastRow != r) continue;
                const QByteArray utf8 = t.headerRows[area.firstRow].value(area.firstCaption).toUtf8();
                if (!check(worksheet_merge_range(ws, lxw_row_t(area.firstRow), lxw_col_t(area.firstColumn),
                                                 lxw_row_t(area.lastRow), lxw_col_t(area.lastColumn),
                                                 utf8.constData(), header),
                           area.firstRow, area.firstColumn))
                    return false;
            }
        }

        const int top = int(t.headerRows.size());
        for (int r = 0; r < t.size(); ++r) {
            if (m_tick && r % 256 == 0) m_tick();
            const QStringList row = t.row(r);
            const auto sheetRow = lxw_row_t(top + r);
            for (int c = 0; c < t.columns.size(); ++c) {
                if (place[c] < 0) continue;
                const auto col = lxw_col_t(place[c]);
                const QString value = c < row.size() ? row[c] : QString();
                const SheetColumnKind kind = t.columns[c].kind;
                lxw_error rc;
                double number = 0;
                int decimals = 0;
                if (kind != SheetColumnKind::Text && parseNumber(value, &number, &decimals)) {
                    rc = worksheet_write_number(ws, sheetRow, col, number,
                                                kind == SheetColumnKind::Amount ? amountFormat(decimals)
                                                                                : count);
                } else if (value.isEmpty()) {
                    rc = worksheet_write_blank(ws, sheetRow, col,
                                               kind == SheetColumnKind::Text ? text : count);
                } else {
                    // Never worksheet_write_formula: a text beginning with "=" is the clerk's text.
                    const QByteArray utf8 = value.toUtf8();
                    rc = worksheet_write_string(ws, sheetRow, col, utf8.constData(), text);
                }
                if (!check(rc, int(sheetRow), int(col))) return false;
            }
        }
    }
    if (tables.isEmpty()) workbook_add_worksheet(wb.book, nullptr);

    errno = 0;
    const lxw_error closed = wb.close();
    if (closed != LXW_NO_ERROR) {
        // The library says what it was doing; the system's error number says why.
        const int e = errno;
        const QString library = QString::fromUtf8(lxw_strerror(closed));
        if (!e) return fail(QStringLiteral("不能写成工作簿文件"), library);
        return fail(FileErrorReason(e),
                    QStringLiteral("%1 (%2)").arg(library, QString::fromLocal8Bit(strerror(e))));
    }
    const QString broken = checkPackage(tempPath);
    if (!broken.isEmpty()) return fail(broken);

    // The file takes the permissions an ordinary new file would get, or those of the file it
    // replaces.
    struct stat old {};
    mode_t mode;
    if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const int fd = ::open(tempName.constData(), O_RDONLY);
    if (fd < 0) return failOfSystem(errno);
    const bool synced = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const int syncErrno = errno;
    ::close(fd);
    if (!synced) return failOfSystem(syncErrno);
    if (std::rename(tempName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return failOfSystem(errno);
    return true;
}

} // namespace kav
