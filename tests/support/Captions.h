#pragma once

#include "platform/PictureButton.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>

// What a caption shows: a single "&" marks the access key and takes no room; "&&" shows one "&".
inline QString ShownCaption(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    return caption.replace(u'\x01', u'&');
}

// The room a caption needs in its control: 0 for a control that holds no caption.
inline int RoomNeeded(QWidget *control, QString *caption)
{
    if (auto *label = qobject_cast<QLabel *>(control)) {
        if (!label->pixmap().isNull())
            return 0;
        *caption = label->text();
        return label->sizeHint().width();
    }
    if (qobject_cast<QCheckBox *>(control) || qobject_cast<QRadioButton *>(control)) {
        *caption = static_cast<QAbstractButton *>(control)->text();
        return control->sizeHint().width();
    }
    if (auto *button = qobject_cast<PictureButton *>(control)) {
        *caption = button->text();
        return button->fontMetrics().horizontalAdvance(ShownCaption(*caption));
    }
    if (auto *frame = qobject_cast<QGroupBox *>(control)) {
        *caption = frame->title();
        return frame->fontMetrics().horizontalAdvance(ShownCaption(*caption));
    }
    // A text box that only shows a caption; 2 pixels of inner margin each side.
    if (auto *box = qobject_cast<QLineEdit *>(control); box && box->isReadOnly()) {
        *caption = box->text();
        const int frame = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        return box->fontMetrics().horizontalAdvance(*caption) + 2 * (2 + frame);
    }
    return 0;
}

// The captions of a window that do not show whole in their controls, each as
// "name: caption needs n of m pixels".
inline QStringList CutCaptions(QWidget *window)
{
    QStringList cut;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(window))
            continue;
        QString caption;
        const int needed = RoomNeeded(control, &caption);
        if (caption.isEmpty())
            continue;
        const auto *label = qobject_cast<QLabel *>(control);
        if (label && label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                cut << QStringLiteral("%1: \"%2\" wraps below its height").arg(label->objectName(), caption);
            continue;
        }
        if (needed > control->width())
            cut << QStringLiteral("%1: \"%2\" needs %3 of %4 pixels")
                       .arg(control->objectName(), caption)
                       .arg(needed)
                       .arg(control->width());
    }
    return cut;
}
