/*
 * Renders named SVG resources under :/icons into pixmaps and icons. The sized LoadPicture paints
 * the SVG antialiased onto a transparent pixmap, the unsized one uses the SVG's own design size,
 * and LoadIcon builds 16 to 64 pixel squares once per name and keeps them in a static cache.
 */
#include "Icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace kav {

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

} // namespace

QPixmap LoadPicture(const QString& name, const QSize& size) {
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid() || size.isEmpty()) return {};
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    return pm;
}

QPixmap LoadPicture(const QString& name) {
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid()) return {};
    return LoadPicture(name, renderer.defaultSize());
}

QIcon LoadIcon(const QString& name) {
    static QHash<QString, QIcon> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd()) return *it;
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64}) {
        const QPixmap pm = LoadPicture(name, QSize(s, s));
        if (!pm.isNull()) icon.addPixmap(pm);
    }
    // A name with no valid SVG caches an empty icon, so later calls return it without trying the
    // resource again.
    cache.insert(name, icon);
    return icon;
}

} // namespace kav
