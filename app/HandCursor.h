#pragma once
// The pointing hand over the program's links (the "HANDPOIN" mouse pointer).

#include "Artwork.h"

#include <QCursor>

inline QCursor handCursor()
{
    QCursor cursor(Qt::PointingHandCursor);
    bw::art::mousePointer(QStringLiteral("HANDPOIN"), cursor);
    return cursor;
}
