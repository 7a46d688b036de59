#pragma once

#include <QImage>
#include <QWidget>

// Shows one image file fitted whole into the control, keeping its proportions
// (thumbnails). Multi-page files show their first page.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget *parent = nullptr);

    // Loads the file; false (and an empty control) when it cannot be read as an image.
    bool SetFileName(const QString &path);
    QString FileName() const { return fileName_; }
    bool HasImage() const { return !image_.isNull(); }
    const QImage &Image() const { return image_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString fileName_;
    QImage image_;
};
