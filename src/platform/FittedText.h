#pragma once

#include <QFont>
#include <QLabel>

// `font`, or the largest smaller one down to 6 points, in which `text` fits `width`
// pixels: a caption is set smaller rather than cut off.
QFont FontFitting(QFont font, const QString &text, int width);

// A label whose text is set smaller, rather than cut off, when it is wider than the label.
class FittedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};
