/*
 * Reads a line-based template text into a Form: LoadTemplate decodes the file as strict UTF-8, and
 * Parser splits each line into tokens and hands each non-empty line to item. item keeps the kinds
 * in ItemOrder's order, with form first and grid before anything that needs the sheet's size, so
 * the paper precedes the margins and merges precede cells. Named styles gather in m_styles and
 * reach cells through Attributes, where only set fields change a cell. Each failure throws
 * FormError through fail, naming the path and current line.
 */
#include "TemplateLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <optional>

namespace kav {

namespace {

// Limits far beyond any office form; a value outside them is a broken file, not a form.
constexpr int kMaxTemplateRows = 1000;
// Like rows, the column count includes column 0, so a grid has at most 59 printable columns.
constexpr int kMaxTemplateColumns = 60;
// Upper bound for width and height values, in pixels.
constexpr int kMaxPixels = 2000;
// Point sizes allowed for size=, title and font items.
constexpr double kMinPoints = 4, kMaxPoints = 96;
// Largest single margin in millimetres; the margins item also demands printable room on the paper.
constexpr double kMaxMargin = 80;

// The kinds of item in the order they stand in a file.
const QStringList& ItemOrder() {
    // A kind's index is its rank, 0 for form and 1 for grid; item refuses a kind ranked below the
    // last one seen, while repeats of the same kind pass.
    static const QStringList order = {
        QStringLiteral("form"),        QStringLiteral("grid"),      QStringLiteral("paper"),
        QStringLiteral("margins"),     QStringLiteral("fit-width"), QStringLiteral("header-rows"),
        QStringLiteral("pattern-row"), QStringLiteral("title"),     QStringLiteral("font"),
        QStringLiteral("width"),       QStringLiteral("height"),    QStringLiteral("merge"),
        QStringLiteral("style"),       QStringLiteral("range"),     QStringLiteral("cell")};
    return order;
}

// Kinds not listed here may appear once, so a second form, grid or paper line fails.
bool Repeatable(const QString& kind) {
    static const QStringList many = {
        QStringLiteral("title"), QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("merge"),
        QStringLiteral("style"), QStringLiteral("range"), QStringLiteral("cell")};
    return many.contains(kind);
}

struct Token {
    QString text;
    // Set when any part of the token was in quotes, as in text="a b"; item, integer and span
    // refuse quoted tokens and title demands one.
    bool quoted = false; // the value part was quoted
};

// Attribute values a style or a line may set; unset ones leave the cell as it is.
struct Attributes {
    std::optional<QString> text, family;
    std::optional<double> size;
    std::optional<bool> bold, wrap;
    std::optional<HAlign> hAlign;
    std::optional<VAlign> vAlign;
    std::optional<unsigned char> borders;

    // Fields set here override those of o; for style= this means a style named later on a line
    // wins over attributes before it, so bold=no style=h with h bold gives bold.
    void mergeInto(Attributes& o) const {
        if (text) o.text = text;
        if (family) o.family = family;
        if (size) o.size = size;
        if (bold) o.bold = bold;
        if (wrap) o.wrap = wrap;
        if (hAlign) o.hAlign = hAlign;
        if (vAlign) o.vAlign = vAlign;
        if (borders) o.borders = borders;
    }
    // Only set fields touch the cell, so a range with just border= keeps each cell's font and
    // text.
    void applyTo(Cell& c) const {
        if (text) c.text = *text;
        if (family) c.style.font.family = *family;
        if (size) c.style.font.size = *size;
        if (bold) c.style.font.bold = *bold;
        if (wrap) c.style.wrap = *wrap;
        if (hAlign) c.style.hAlign = *hAlign;
        if (vAlign) c.style.vAlign = *vAlign;
        if (borders) c.style.borders = *borders;
    }
};

class Parser {
  public:
    Parser(const QString& path) : m_path(path) {}

    Form parse(const QString& text) {
        m_sheet.setSource(m_path);
        // Splitting on \n and chopping a trailing \r accepts both LF and CRLF files; m_line counts
        // from 1 for messages.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            m_line = i + 1;
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            if (m_line == 1 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
            const QList<Token> tokens = tokenize(line);
            if (!tokens.isEmpty()) item(tokens);
        }
        // After the loop the line number points at the last line, where a missing grid is
        // reported.
        m_line = lines.size();
        if (!m_seen.contains(QStringLiteral("grid")))
            fail(QStringLiteral("缺少 grid 项（表格的行数和列数）"));
        return m_sheet;
    }

  private:
    // Never returns: each message gets the template path and current line in front.
    [[noreturn]] void fail(const QString& reason) const {
        throw FormError(QStringLiteral("模板文件 %1 第 %2 行：%3").arg(m_path).arg(m_line).arg(reason));
    }

    QList<Token> tokenize(const QString& line) const {
        QList<Token> out;
        int i = 0;
        const int n = line.size();
        while (i < n) {
            while (i < n && line[i].isSpace())
                ++i;
            // # starts a comment only where a token would begin; inside a token, as in text=No#1,
            // it stays part of it.
            if (i >= n || line[i] == QLatin1Char('#')) break;
            Token t;
            while (i < n && !line[i].isSpace()) {
                // Quotes may open mid-token, so text="a b" is one token holding text=a b; the
                // quotes vanish and spaces inside them do not split.
                if (line[i] == QLatin1Char('"')) {
                    t.quoted = true;
                    ++i;
                    bool closed = false;
                    while (i < n) {
                        const QChar ch = line[i++];
                        // A backslash takes the next character as it is, except n, which becomes a
                        // line break, so \" puts a quote in the text.
                        if (ch == QLatin1Char('\\') && i < n) {
                            const QChar next = line[i++];
                            t.text += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
                        } else if (ch == QLatin1Char('"')) {
                            closed = true;
                            break;
                        } else {
                            t.text += ch;
                        }
                    }
                    // A quote still open at the end of the line fails it.
                    if (!closed) fail(QStringLiteral("引号没有闭合"));
                } else {
                    t.text += line[i++];
                }
            }
            out << t;
        }
        return out;
    }

    // A quoted token is refused even if its text is digits; both bounds are inclusive.
    int integer(const Token& t, const QString& what, int min, int max) const {
        bool ok = false;
        const int v = t.text.toInt(&ok);
        if (!ok || t.quoted) fail(QStringLiteral("%1 应为整数，而不是“%2”").arg(what, t.text));
        if (v < min || v > max)
            fail(QStringLiteral("%1 %2 超出范围 %3 至 %4").arg(what).arg(v).arg(min).arg(max));
        return v;
    }

    // Takes the raw text, so unlike integer it accepts a quoted value.
    double number(const QString& text, const QString& what, double min, double max) const {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) fail(QStringLiteral("%1 应为数字，而不是“%2”").arg(what, text));
        if (v < min || v > max)
            fail(QStringLiteral("%1 %2 超出范围 %3 至 %4").arg(what).arg(v).arg(min).arg(max));
        return v;
    }

    void arity(const QList<Token>& t, int min, int max) const {
        const int args = t.size() - 1;
        // Counts the arguments after the kind; both limits are inclusive.
        if (args < min || args > max)
            fail(QStringLiteral("%1 项的参数个数不对（%2 个）").arg(t[0].text).arg(args));
    }

    // Only the exact lowercase words yes and no are accepted.
    bool yesNo(const QString& v) const {
        if (v == QLatin1String("yes")) return true;
        if (v == QLatin1String("no")) return false;
        fail(QStringLiteral("应为 yes 或 no，而不是“%1”").arg(v));
    }

    // Row and column numbers run from 1 to count - 1, which needs the grid line read first; item
    // makes sure of that.
    int row(const Token& t) const { return integer(t, QStringLiteral("行号"), 1, m_sheet.rowCount() - 1); }
    int col(const Token& t) const { return integer(t, QStringLiteral("列号"), 1, m_sheet.columnCount() - 1); }

    // "3" or "3-7".
    QPair<int, int> span(const Token& t, bool rows) const {
        // Example: "7-3" reads both ends and then fails because the end is before the start; "-3"
        // gives an empty first part that row or col rejects.
        const QStringList parts = t.text.split(QLatin1Char('-'));
        if (parts.size() > 2 || t.quoted) fail(QStringLiteral("“%1”不是行号或列号的范围").arg(t.text));
        // The parts are rebuilt as unquoted tokens, since the quote check was made once for the
        // whole token.
        auto one = [&](const QString& s) { return rows ? row(Token{s}) : col(Token{s}); };
        const int a = one(parts[0]);
        const int b = parts.size() == 2 ? one(parts[1]) : a;
        if (b < a) fail(QStringLiteral("范围“%1”的终点在起点之前").arg(t.text));
        return {a, b};
    }

    Attributes attributes(const QList<Token>& t, int from) const {
        Attributes a;
        for (int i = from; i < t.size(); ++i) {
            const QString& tok = t[i].text;
            const int eq = tok.indexOf(QLatin1Char('='));
            // A token without = is a bare key; only bold and wrap take that, meaning yes.
            const QString key = eq < 0 ? tok : tok.left(eq);
            const QString value = eq < 0 ? QString() : tok.mid(eq + 1);
            const bool hasValue = eq >= 0;
            auto need = [&] {
                if (!hasValue) fail(QStringLiteral("属性 %1 缺少取值").arg(key));
            };
            if (key == QLatin1String("text")) {
                need();
                a.text = value;
            } else if (key == QLatin1String("family")) {
                need();
                // A family of only spaces is refused, while text= may be empty, which clears the
                // cell's text.
                if (value.trimmed().isEmpty()) fail(QStringLiteral("字体名为空"));
                a.family = value;
            } else if (key == QLatin1String("size")) {
                need();
                a.size = number(value, QStringLiteral("字号"), kMinPoints, kMaxPoints);
            } else if (key == QLatin1String("bold")) {
                a.bold = hasValue ? yesNo(value) : true;
            } else if (key == QLatin1String("wrap")) {
                a.wrap = hasValue ? yesNo(value) : true;
            } else if (key == QLatin1String("align")) {
                need();
                if (value == QLatin1String("left"))
                    a.hAlign = HAlign::Left;
                else if (value == QLatin1String("center"))
                    a.hAlign = HAlign::Center;
                else if (value == QLatin1String("right"))
                    a.hAlign = HAlign::Right;
                else
                    fail(QStringLiteral("水平对齐“%1”无效（left、center、right）").arg(value));
            } else if (key == QLatin1String("valign")) {
                need();
                if (value == QLatin1String("top"))
                    a.vAlign = VAlign::Top;
                else if (value == QLatin1String("middle"))
                    a.vAlign = VAlign::Middle;
                else if (value == QLatin1String("bottom"))
                    a.vAlign = VAlign::Bottom;
                else
                    fail(QStringLiteral("垂直对齐“%1”无效（top、middle、bottom）").arg(value));
            } else if (key == QLatin1String("border")) {
                need();
                a.borders = edges(value);
            } else if (key == QLatin1String("style")) {
                need();
                // A style must be defined on an earlier line, so a style may build on styles
                // defined before it.
                const auto it = m_styles.constFind(value);
                if (it == m_styles.constEnd()) fail(QStringLiteral("样式 %1 未定义").arg(value));
                it->mergeInto(a);
            } else {
                fail(QStringLiteral("未知的属性“%1”").arg(key));
            }
        }
        return a;
    }

    // all and none stand alone; otherwise each letter adds an edge, so "tb" gives top and bottom
    // and repeated letters change nothing.
    unsigned char edges(const QString& v) const {
        if (v == QLatin1String("all")) return EdgeAll;
        if (v == QLatin1String("none")) return 0;
        unsigned char e = 0;
        for (QChar ch : v) {
            switch (ch.unicode()) {
            case 'l':
                e |= EdgeLeft;
                break;
            case 't':
                e |= EdgeTop;
                break;
            case 'r':
                e |= EdgeRight;
                break;
            case 'b':
                e |= EdgeBottom;
                break;
            default:
                fail(QStringLiteral("边框“%1”无效（all、none 或 l t r b 的组合）").arg(v));
            }
        }
        return e;
    }

    void item(const QList<Token>& t) {
        const QString& kind = t[0].text;
        const int rank = ItemOrder().indexOf(kind);
        // A quoted kind is refused, so a quoted grid is not taken as the grid item.
        if (rank < 0 || t[0].quoted) fail(QStringLiteral("未知的项“%1”").arg(kind));
        if (m_seen.isEmpty() && kind != QLatin1String("form")) fail(QStringLiteral("文件应以 form 项开始"));
        // Kinds may not go back in ItemOrder: a merge line after a cell line fails, while two
        // merge lines in a row pass.
        if (rank < m_rank) fail(QStringLiteral("%1 项应写在 %2 项之前").arg(kind, ItemOrder().at(m_rank)));
        if (!Repeatable(kind) && m_seen.contains(kind)) fail(QStringLiteral("%1 项只能有一个").arg(kind));
        // A rank above 1 reached without grid means grid was skipped, and every later item needs
        // the sheet's size.
        if (rank > 1 && !m_seen.contains(QStringLiteral("grid")))
            fail(QStringLiteral("%1 项之前缺少 grid 项").arg(kind));
        m_rank = rank;
        m_seen << kind;

        if (kind == QLatin1String("form")) {
            arity(t, 1, 1);
            // Only template version 1 is understood.
            if (t[1].text != QLatin1String("1")) fail(QStringLiteral("不认识的模板版本“%1”").arg(t[1].text));
        } else if (kind == QLatin1String("grid")) {
            arity(t, 2, 2);
            // At least 2 rows and columns, so row 1 and column 1 exist beside row 0 and column 0.
            const int rows = integer(t[1], QStringLiteral("行数"), 2, kMaxTemplateRows);
            const int cols = integer(t[2], QStringLiteral("列数"), 2, kMaxTemplateColumns);
            // reset discards earlier contents, but only form can precede grid, so nothing is lost.
            m_sheet.reset(rows, cols);
        } else if (kind == QLatin1String("paper")) {
            arity(t, 2, 2);
            static const QHash<QString, Paper> papers = {{QStringLiteral("A4"), Paper::A4},
                                                         {QStringLiteral("A3"), Paper::A3},
                                                         {QStringLiteral("B5"), Paper::B5}};
            if (!papers.contains(t[1].text))
                fail(QStringLiteral("纸张“%1”无效（A4、A3、B5）").arg(t[1].text));
            m_sheet.page.paper = papers.value(t[1].text);
            if (t[2].text == QLatin1String("portrait"))
                m_sheet.page.orientation = Orientation::Portrait;
            else if (t[2].text == QLatin1String("landscape"))
                m_sheet.page.orientation = Orientation::Landscape;
            else
                fail(QStringLiteral("方向“%1”无效（portrait、landscape）").arg(t[2].text));
        } else if (kind == QLatin1String("margins")) {
            arity(t, 4, 4);
            const QString what = QStringLiteral("页边距");
            m_sheet.page.marginLeft = number(t[1].text, what, 0, kMaxMargin);
            m_sheet.page.marginTop = number(t[2].text, what, 0, kMaxMargin);
            m_sheet.page.marginRight = number(t[3].text, what, 0, kMaxMargin);
            m_sheet.page.marginBottom = number(t[4].text, what, 0, kMaxMargin);
            // Paper comes before the margins, so the printable area is known here.
            const PaperSize paper = PaperMillimetres(m_sheet.page.paper, m_sheet.page.orientation);
            // Leaves at least 50 mm of paper on each axis: on A4 portrait, left plus right must
            // stay under 160 mm.
            if (m_sheet.page.marginLeft + m_sheet.page.marginRight >= paper.width - 50 ||
                m_sheet.page.marginTop + m_sheet.page.marginBottom >= paper.height - 50)
                fail(QStringLiteral("页边距过大，纸上没有足够的可打印地方"));
        } else if (kind == QLatin1String("fit-width")) {
            arity(t, 1, 1);
            m_sheet.page.fitWidth = yesNo(t[1].text);
        } else if (kind == QLatin1String("header-rows")) {
            arity(t, 1, 1);
            // At most rowCount() - 2 header rows, which leaves at least one row after the header.
            m_sheet.headerRows = integer(t[1], QStringLiteral("表头行数"), 0, m_sheet.rowCount() - 2);
        } else if (kind == QLatin1String("pattern-row")) {
            arity(t, 1, 1);
            m_sheet.patternRow = row(t[1]);
            // The pattern row must lie below the header; header-rows ranks earlier, so headerRows
            // is final here.
            if (m_sheet.patternRow <= m_sheet.headerRows) fail(QStringLiteral("样板行不能是表头行"));
        } else if (kind == QLatin1String("title")) {
            arity(t, 3, 4);
            // The title text must be quoted, so it can hold spaces and the | separators.
            if (!t[1].quoted) fail(QStringLiteral("标题的文字应加引号"));
            const double size = number(t[3].text, QStringLiteral("字号"), kMinPoints, kMaxPoints);
            bool bold = false;
            if (t.size() == 5) {
                if (t[4].text != QLatin1String("bold")) fail(QStringLiteral("标题末尾只能是 bold"));
                bold = true;
            }
            m_sheet.addTitle(t[1].text, t[2].text, size, bold);
        } else if (kind == QLatin1String("font")) {
            arity(t, 2, 3);
            // Family and size are required; bold may follow as an optional last word.
            CellFont f{t[1].text, number(t[2].text, QStringLiteral("字号"), kMinPoints, kMaxPoints), false};
            if (t.size() == 4) {
                if (t[3].text != QLatin1String("bold")) fail(QStringLiteral("字体末尾只能是 bold"));
                f.bold = true;
            }
            m_sheet.setDefaultFont(f);
            CellStyle s;
            s.font = f;
            // Each printable cell takes a fresh style with this font and default alignment, wrap
            // and borders; font ranks before width, merge, style, range and cell, so no earlier
            // line has styled a cell.
            for (int r = 0; r < m_sheet.rowCount(); ++r)
                for (int c = 0; c < m_sheet.columnCount(); ++c)
                    if (m_sheet.inGrid(r, c)) m_sheet.setStyle(r, c, s);
        } else if (kind == QLatin1String("width") || kind == QLatin1String("height")) {
            arity(t, 2, 2);
            const bool rows = kind == QLatin1String("height");
            // Example: width 2-4 80 sets columns 2, 3 and 4 to 80 pixels.
            const auto [a, b] = span(t[1], rows);
            const int px = integer(t[2], QStringLiteral("像素"), 0, kMaxPixels);
            for (int i = a; i <= b; ++i)
                rows ? m_sheet.setRowHeight(i, px) : m_sheet.setColumnWidth(i, px);
        } else if (kind == QLatin1String("merge")) {
            arity(t, 4, 4);
            const Merge m{row(t[1]), col(t[2]), row(t[3]), col(t[4])};
            if (m.row2 < m.row1 || m.col2 < m.col1) fail(QStringLiteral("合并区的终点在起点之前"));
            try {
                m_sheet.addMerge(m);
            } catch (const FormError& e) {
                // addMerge's message starts with the file name and a full-width colon; section
                // keeps what follows, since fail adds the path and line itself.
                fail(e.text().section(QStringLiteral("："), 1));
            }
        } else if (kind == QLatin1String("style")) {
            if (t.size() < 3) fail(QStringLiteral("style 项需要名字和属性"));
            // Each style name may be defined once, and is looked up by exact name.
            if (m_styles.contains(t[1].text)) fail(QStringLiteral("样式 %1 重复定义").arg(t[1].text));
            m_styles.insert(t[1].text, attributes(t, 2));
        } else if (kind == QLatin1String("range")) {
            if (t.size() < 6) fail(QStringLiteral("range 项需要四个行列号和属性"));
            const int r1 = row(t[1]), c1 = col(t[2]), r2 = row(t[3]), c2 = col(t[4]);
            if (r2 < r1 || c2 < c1) fail(QStringLiteral("范围的终点在起点之前"));
            const Attributes a = attributes(t, 5);
            // range styles a block but cannot write text, not even through a style that sets
            // text=.
            if (a.text) fail(QStringLiteral("range 项不能写文字"));
            // Unlike cell, range may touch cells hidden under a merge, and the same cell on
            // several lines.
            for (int r = r1; r <= r2; ++r)
                for (int c = c1; c <= c2; ++c)
                    apply(r, c, a);
        } else if (kind == QLatin1String("cell")) {
            if (t.size() < 4) fail(QStringLiteral("cell 项需要行号、列号和属性"));
            const int r = row(t[1]), c = col(t[2]);
            const QPair<int, int> key{r, c};
            // Each cell may be written by one cell line only; the earlier line number is kept for
            // the message.
            if (m_cellLines.contains(key))
                fail(QStringLiteral("单元格 (%1,%2) 已在第 %3 行写过")
                         .arg(r)
                         .arg(c)
                         .arg(m_cellLines.value(key)));
            // Cells hidden under a merge are refused; merge ranks before cell, so all merges are
            // known here.
            if (!m_sheet.isShownCell(r, c))
                fail(QStringLiteral("单元格 (%1,%2) 被合并区遮住，应写在合并区的左上角").arg(r).arg(c));
            m_cellLines.insert(key, m_line);
            apply(r, c, attributes(t, 3));
        }
    }

    void apply(int r, int c, const Attributes& a) {
        // Changes a copy of the cell and writes its style and text back through the checked
        // setters; the row and column were already checked against the grid.
        Cell cell = m_sheet.cell(r, c);
        a.applyTo(cell);
        m_sheet.setStyle(r, c, cell.style);
        m_sheet.setText(r, c, cell.text);
    }

    QString m_path;
    int m_line = 0;
    int m_rank = 0;
    QStringList m_seen;
    Form m_sheet;
    QHash<QString, Attributes> m_styles;
    QHash<QPair<int, int>, int> m_cellLines;
};

} // namespace

// Parses text already in memory; path only names the template in messages and becomes the sheet's
// source.
Form ParseTemplate(const QString& text, const QString& path) {
    return Parser(path).parse(text);
}

Form LoadTemplate(const QString& path) {
    QFile file(path);
    // The existence test comes first so a missing file gets its own message, apart from one that
    // exists but cannot be opened.
    if (!QFileInfo::exists(path)) throw FormError(QStringLiteral("模板文件 %1 不存在").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw FormError(QStringLiteral("模板文件 %1 无法读取：%2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // A read error after opening is reported too, with Qt's error text.
    if (file.error() != QFileDevice::NoError)
        throw FormError(QStringLiteral("模板文件 %1 无法读取：%2").arg(path, file.errorString()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // Invalid UTF-8 anywhere fails the whole file rather than parsing the replacement characters
    // the decoder puts in.
    if (decoder.hasError()) throw FormError(QStringLiteral("模板文件 %1 不是 UTF-8 文本").arg(path));
    return ParseTemplate(text, path);
}

} // namespace kav
