/*
 * Shows a small captioned window that closes itself as accepted about two seconds after it is
 * built. The constructor leaves lblMsg empty, so the text has to be set from outside.
 */
#include "frmMsg.h"

#include "DialogServices.h"
#include "HandlerGuard.h"
#include "platform/Colours.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QTimer>

frmMsg::frmMsg(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmMsg"));
    setWindowTitle(QStringLiteral("Vobix"));
    setFixedSize(TwipsToPixels(6645), TwipsToPixels(705));

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setGeometry(TwipsToPixels(150), TwipsToPixels(30), TwipsToPixels(6435), TwipsToPixels(675));
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    lblMsg->setFont(font);

    tmr = new QTimer(this);
    tmr->setObjectName(QStringLiteral("tmr"));
    tmr->setInterval(2000);
    // One tick is enough, since tmr_Timer closes the window.
    tmr->setSingleShot(true);
    connect(tmr, &QTimer::timeout, this, Guarded(this, &frmMsg::tmr_Timer));

    Form_Load();
    // The interval counts from construction, not from showing, and the tick needs a running event
    // loop to arrive.
    tmr->start();
}

void frmMsg::Form_Load()
{
    CenterForm(this);
    SetBackgroundColour(this, QColor(182, 203, 224));
}

void frmMsg::tmr_Timer() { done(QDialog::Accepted); }
