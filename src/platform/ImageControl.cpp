#include "ImageControl.h"

#include <QImageReader>
#include <QPainter>

ImageControl::ImageControl(QWidget *parent) : QWidget(parent) {}

bool ImageControl::SetFileName(const QString &path)
{
    image_ = QImage();
    fileName_.clear();
    if (!path.isEmpty()) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        image_ = reader.read();
        if (!image_.isNull())
            fileName_ = path;
    }
    update();
    return !path.isEmpty() && !image_.isNull();
}

void ImageControl::paintEvent(QPaintEvent *)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                       fitted.height());
    painter.drawImage(target, image_);
}
