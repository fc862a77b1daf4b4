/*
 * Shows a borderless splash picture, sized to the image and centred on the primary screen's work
 * area.
 */
#include "FrmLoad.h"

#include "Icons.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace kav {

FrmLoad::FrmLoad(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmload"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(this);
    picture->setPixmap(LoadPicture(QStringLiteral("splash")));
    v->addWidget(picture);
    setFixedSize(picture->pixmap().size());
    // Without a primary screen the window keeps its default position.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

} // namespace kav
