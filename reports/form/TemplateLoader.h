#pragma once
// The template files of the printed forms (cel/*.cel): UTF-8 text, one item per line, "#" to the
// end of a line is a comment. Items stand in this order, each kind once unless marked "many":
//
//   form 1                          the format and its version; the first item
//   grid ROWS COLS                  counts include row 0 and column 0, which never print
//   paper A4|A3|B5 portrait|landscape
//   margins LEFT TOP RIGHT BOTTOM   millimetres
//   fit-width yes|no                shrink a grid wider than the paper to its width
//   header-rows N                   rows 1..N repeat on every page
//   pattern-row R                   rows added to the sheet copy this row's style and height
//   title "TEXT" FAMILY SIZE [bold] many; "|" splits left, middle and right
//   font FAMILY SIZE [bold]         the font of every cell that names none
//   width C[-C2] PIXELS             many; pixels at 96 dots per inch
//   height R[-R2] PIXELS            many
//   merge R1 C1 R2 C2               many; merges never overlap
//   style NAME ATTRIBUTES           many; a named set of attributes
//   range R1 C1 R2 C2 ATTRIBUTES    many; attributes for every cell of a block
//   cell R C ATTRIBUTES             many; one line per cell
//
// Attributes: text="…" family="…" size=N bold bold=no align=left|center|right
// valign=top|middle|bottom wrap wrap=no border=all|none|any of l t r b, style=NAME.
// In quoted texts \" stands for a quote, \\ for a backslash and \n for a line break.
//
// Every error names the file, the line and the reason.

#include "Form.h"

namespace kav {

// Throws FormError.
Form LoadTemplate(const QString& path);
// The same from text already read; `path` only names the file in errors.
Form ParseTemplate(const QString& text, const QString& path);

} // namespace kav
