#pragma once
// The pictures of the windows, drawn from the SVG files under :/icons.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace kav {

// The picture of that name (without ".svg"), rendered for the common sizes.
QIcon LoadIcon(const QString& name);
// The picture rendered at one size; an empty pixmap when there is none of that name.
QPixmap LoadPicture(const QString& name, const QSize& size);
// The picture at its own design size.
QPixmap LoadPicture(const QString& name);

} // namespace kav
