#pragma once

#include <QList>
#include <QPixmap>

// The product's artwork, drawn rather than shipped as files, so it scales and stays
// consistent across windows.

// A picture list counts its pictures from 1.
using PictureList = QList<QPixmap>;
inline const QPixmap &Picture(const PictureList &list, int number) { return list.at(number - 1); }

// Skinned dialogs: the stretched background.
QPixmap DialogBackground(const QSize &size);
// The same, toned to a dialog's own background colour.
QPixmap DialogBackground(const QSize &size, const QColor &base);
// Wide command buttons: 1-3 confirm (normal, hover, pressed), 4-6 cancel, 7-9 other.
PictureList WideButtonPictures(const QSize &size);
// The small close button: 1 normal, 2 hover.
PictureList CloseButtonPictures(const QSize &size);
// The import dialog's drive pictures: 1 removable, 2 fixed, 3 CD-ROM, 4 network.
PictureList DrivePictures(int side);

// Property dialogs: the tab behind the properties label, and the panel under the fields.
QPixmap DialogTabPicture(const QSize &size);
QPixmap DialogPanelPicture(const QSize &size);

// The splash window's upper (title) and lower (illustration) pictures.
QPixmap SplashUpperArt(const QSize &size);
QPixmap SplashLowerArt(const QSize &size);

// The About box: the picture behind its texts, and the illustration on its left.
QPixmap AboutArt(const QSize &size);
QPixmap AboutSideArt(const QSize &size);
