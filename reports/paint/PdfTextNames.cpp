#include "PdfTextNames.h"

#include <QByteArrayMatcher>
#include <QFont>
#include <QRawFont>
#include <QVector>

#include <map>
#include <utility>

namespace kav {

namespace {

constexpr int kPlane = 0x10000;

bool IsControl(char16_t u) {
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

// What a glyph stands for in a Chinese text, most likely first: the unified ideographs, the
// Chinese signs and spaces, the full-width forms, the rarer ideographs.
const std::pair<char16_t, char16_t> kMeant[] = {
    {0x4E00, 0x9FFF}, {0x3000, 0x303F}, {0xFF01, 0xFF5E}, {0xFFE0, 0xFFE6}, {0x3400, 0x4DBF}};

QHash<char16_t, char16_t> Compute(const QString& family, bool bold) {
    QHash<char16_t, char16_t> names;
    QFont font(family);
    font.setBold(bold);
    font.setPixelSize(16);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return names;

    // Every character of the basic plane at once; the surrogates, which name no character
    // alone, stand as NUL so each place keeps its glyph.
    QVector<QChar> chars(kPlane);
    for (int u = 0; u < kPlane; ++u)
        chars[u] = (u >= 0xD800 && u < 0xE000) ? QChar() : QChar(char16_t(u));
    QVector<quint32> glyphs(kPlane, 0);
    int count = kPlane;
    if (!raw.glyphIndexesForChars(chars.constData(), kPlane, glyphs.data(), &count) || count != kPlane)
        return names;

    // The name a writer gives each glyph (its lowest code point), and the first printable one.
    QHash<quint32, char16_t> lowest, printable;
    for (int u = 1; u < kPlane; ++u) {
        const quint32 g = glyphs[u];
        if (g == 0) continue;
        lowest.insert(g, lowest.value(g, char16_t(u)));
        if (!IsControl(char16_t(u)) && !printable.contains(g)) printable.insert(g, char16_t(u));
    }
    QHash<quint32, char16_t> meant;
    for (const auto& [from, to] : kMeant)
        for (int u = from; u <= to; ++u)
            if (glyphs[u] != 0 && !meant.contains(glyphs[u])) meant.insert(glyphs[u], char16_t(u));

    for (auto it = lowest.cbegin(); it != lowest.cend(); ++it) {
        const char16_t name = it.value();
        char16_t better = meant.value(it.key(), name);
        if (better == name && IsControl(name)) better = printable.value(it.key(), name);
        if (better != name) names.insert(name, better);
    }
    return names;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The hexadecimal strings of a line of a text map: where each starts and its digits.
struct HexToken {
    qsizetype at;
    qsizetype digits;
};

QVector<HexToken> Tokens(const QByteArray& pdf, qsizetype from, qsizetype to, qsizetype* bracket) {
    QVector<HexToken> out;
    *bracket = -1;
    for (qsizetype i = from; i < to; ++i) {
        if (pdf[i] == '[' && *bracket < 0) *bracket = out.size();
        if (pdf[i] != '<') continue;
        qsizetype j = i + 1;
        while (j < to && IsHex(pdf[j]))
            ++j;
        if (j < to && pdf[j] == '>') out.push_back({i + 1, j - i - 1});
        i = j;
    }
    return out;
}

// Writes the name in place of a four-digit destination the table renames.
bool Rename(QByteArray& pdf, const HexToken& t, const QHash<char16_t, char16_t>& names) {
    if (t.digits != 4) return false;
    bool ok = false;
    const auto u = char16_t(pdf.mid(t.at, 4).toUInt(&ok, 16));
    if (!ok) return false;
    const auto it = names.constFind(u);
    if (it == names.constEnd()) return false;
    const QByteArray hex = QByteArray::number(uint(*it), 16).toUpper().rightJustified(4, '0');
    pdf.replace(t.at, 4, hex);
    return true;
}

// The blocks of one kind in the file's text maps: [begin, end) of each block's lines.
template <typename Line>
int EachBlock(QByteArray& pdf, const QByteArray& begin, const QByteArray& end, Line line) {
    // A long print's file runs to tens of megabytes: the maps are looked for with a matcher.
    const QByteArrayMatcher beginning(begin), ending(end);
    int changed = 0;
    qsizetype at = 0;
    while ((at = beginning.indexIn(pdf, at)) >= 0) {
        const qsizetype stop = ending.indexIn(pdf, at);
        if (stop < 0) break;
        qsizetype from = at + begin.size();
        while (from < stop) {
            qsizetype to = pdf.indexOf('\n', from);
            if (to < 0 || to > stop) to = stop;
            changed += line(from, to);
            from = to + 1;
        }
        at = stop + end.size();
    }
    return changed;
}

} // namespace

const QHash<char16_t, char16_t>& SharedGlyphNames(const QString& family, bool bold) {
    static std::map<std::pair<QString, bool>, QHash<char16_t, char16_t>> faces;
    const auto key = std::make_pair(family, bold);
    auto it = faces.find(key);
    if (it == faces.end()) it = faces.emplace(key, Compute(family, bold)).first;
    return it->second;
}

int RenameSharedGlyphs(QByteArray& pdf, const QHash<char16_t, char16_t>& names) {
    if (names.isEmpty()) return 0;
    // "<first> <last> [<name> <name> …]" names each glyph of the range; "<first> <last> <name>"
    // names a run of consecutive characters, which can be renamed only for a single glyph.
    // Runs of ten or more consecutive characters that are all radicals, in their own order, hold
    // no text a form prints.
    int changed = EachBlock(pdf, "beginbfrange", "endbfrange", [&](qsizetype from, qsizetype to) {
        qsizetype bracket = -1;
        const QVector<HexToken> t = Tokens(pdf, from, to, &bracket);
        int n = 0;
        if (bracket >= 2) {
            for (qsizetype i = bracket; i < t.size(); ++i)
                n += Rename(pdf, t[i], names) ? 1 : 0;
        } else if (t.size() == 3 && pdf.mid(t[0].at, t[0].digits) == pdf.mid(t[1].at, t[1].digits)) {
            n += Rename(pdf, t[2], names) ? 1 : 0;
        }
        return n;
    });
    changed += EachBlock(pdf, "beginbfchar", "endbfchar", [&](qsizetype from, qsizetype to) {
        qsizetype bracket = -1;
        const QVector<HexToken> t = Tokens(pdf, from, to, &bracket);
        return t.size() == 2 && Rename(pdf, t[1], names) ? 1 : 0;
    });
    return changed;
}

} // namespace kav
