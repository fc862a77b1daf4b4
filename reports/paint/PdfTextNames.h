#pragma once
// The characters a PDF's text layer names for the glyphs of the Chinese faces.
//
// A PDF writer names each glyph of an embedded font by one character in the font's text map,
// and Qt takes the lowest code point the font maps to the glyph. The Chinese faces draw many
// characters with one glyph: 工 and the Kangxi radical ⼯ (U+2F2F), 车 and the radical ⻋
// (U+2ECB), 户 and ⼾, the ideographic space and the em space, the space and the tab. The text
// layer then held the radical, so a search for 工资 or a name in a saved form found nothing
// and copied text was wrong. These functions name such a glyph by the character a clerk's text
// means by it.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace kav {

// For the face of the family (bold or not): each code point that shares its glyph with the
// character the glyph stands for in a Chinese text (an ideograph, a Chinese sign or a
// full-width form, or the space for a control character) and would be named in its place,
// with that character. Kept for the run, since a face does not change.
const QHash<char16_t, char16_t>& SharedGlyphNames(const QString& family, bool bold);

// Renames, in every text map of the PDF, the characters the table names. The maps stand in the
// file as plain text and a name keeps its length, so nothing else in the file moves. Returns
// how many names were changed.
int RenameSharedGlyphs(QByteArray& pdf, const QHash<char16_t, char16_t>& names);

} // namespace kav
