/*
 * Builds a dialog's controls at positions given in twips. Each Add function creates its control as
 * a child of `parent`, which owns and deletes it, names it, sets how it behaves and passes it to
 * PlaceInTwips, where twips become pixels. Nothing is kept between calls, and the returned pointer
 * is the caller's to use while the parent lives.
 */
#include "DialogControls.h"

#include "platform/Twips.h"
#include "platform/TypedDateEdit.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>

QFont SansSerifFont(double pointSize, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void PlaceInTwips(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

QLabel *AddLabel(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width,
                 int height)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    PlaceInTwips(label, left, top, width, height);
    return label;
}

QLineEdit *AddPasswordBox(QWidget *parent, const QString &name, int maxLength, int left, int top, int width,
                          int height)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*"; without this line the style would choose its own masking
    // character.
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    box->setMaxLength(maxLength);
    PlaceInTwips(box, left, top, width, height);
    return box;
}

void LookUntypeable(QWidget *box)
{
    // The box stays enabled, so Qt would paint it with the Active or Inactive colours and never
    // the Disabled ones. Copying the Disabled background into both groups keeps the look the same
    // when the window gains or loses activation.
    QPalette palette = box->palette();
    const QColor untypeable = palette.color(QPalette::Disabled, QPalette::Base);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, untypeable);
    box->setPalette(palette);
}

QLineEdit *AddUntypeableBox(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    LookUntypeable(box);
    PlaceInTwips(box, left, top, width, height);
    return box;
}

QDateEdit *AddDatePicker(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *picker = new TypedDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    // A smaller type, so the whole date fits the designed width.
    picker->setFont(SansSerifFont(8.25));
    PlaceInTwips(picker, left, top, width, height);
    return picker;
}

QCheckBox *AddLockBox(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *box = new QCheckBox(QStringLiteral("Lock:"), parent);
    box->setObjectName(name);
    box->setLayoutDirection(Qt::RightToLeft);  // the caption stands left of the box
    PlaceInTwips(box, left, top, width, height);
    return box;
}

void SetTabOrder(std::initializer_list<QWidget *> controls)
{
    // Links neighbours pair by pair: for {a, b, c} it sets a before b, then b before c. An empty
    // list or a single control changes nothing.
    QWidget *previous = nullptr;
    for (QWidget *control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}
