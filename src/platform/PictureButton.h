#pragma once

#include <QPushButton>

// A command button that shows a picture behind its caption and reports the pointer
// entering and leaving, so the dialog can change its picture and text colour.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    explicit PictureButton(const QString &caption = QString(), QWidget *parent = nullptr);

    void SetPicture(const QPixmap &picture);
    void SetTextColor(const QColor &colour);
    QColor TextColor() const { return textColour_; }
    const QPixmap &Picture() const { return picture_; }

signals:
    void MouseEnter();
    void MouseLeave();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture_;
    QColor textColour_ = Qt::black;
};
