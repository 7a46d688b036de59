/*
 * Builds a small tool window of seven toggle buttons and turns a press into a call on the viewer
 * that opened it. Picking a drawing tool calls the matching setter and closes the palette; a right
 * click arrives through the event filter instead and opens one menu for colour, font and line
 * settings. The viewer keeps the drawing settings, while the palette holds just the thickness and
 * fill on their way to the thickness dialog and back.
 */
#include "frmDraw.h"

#include "ViewerArtwork.h"
#include "core/DialogServices.h"
#include "core/HandlerGuard.h"
#include "frmDocView.h"
#include "frmLTBS.h"
#include "platform/Colours.h"
#include "platform/Twips.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {
constexpr int kHelpContextId = 1018;
const QColor kPressed(233, 233, 233);
// Indexed like cmdDraw, so the order must match the switch in cmdDraw_Click, the numbers given to
// PaletteIcon and the 5 that PreparePopup takes for the text tool.
const char *const kToolTips[7] = {"Line", "Freehand", "Rectangle", "Filled rectangle", "Ellipse", "Text", "Pointer"};
}

frmDraw::frmDraw(frmDocView *viewer) : QDialog(viewer), viewer_(viewer)
{
    setObjectName(QStringLiteral("frmDraw"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(945), TwipsToPixels(1695));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    for (int index = 0; index < 7; ++index) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("cmdDraw%1").arg(index));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(ViewerArtwork::PaletteIcon(index));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(QString::fromLatin1(kToolTips[index]));
        button->installEventFilter(this);
        // toggled also fires when code calls setChecked; cmdDraw_Click counts on this to restore
        // the pointer button's background.
        connect(button, &QToolButton::toggled, this, Guarded([this, index](bool value) { cmdDraw_Click(index, value); }));
        grid->addWidget(button, index / 2, index % 2);
        cmdDraw[std::size_t(index)] = button;
    }
    mnuPUTools = new QMenu(this);
    mnuPUColor = mnuPUTools->addAction(QStringLiteral("Color"), this, Guarded(this, &frmDraw::mnuPUColor_Click));
    mnuPUFont = mnuPUTools->addAction(QStringLiteral("Font"), this, Guarded(this, &frmDraw::mnuPUFont_Click));
    mnuPULTBS = mnuPUTools->addAction(QStringLiteral("Thickness/Back Style"), this,
                                      Guarded(this, &frmDraw::mnuPULTBS_Click));
    CentreOnMainWindow(this);
}

void frmDraw::cmdDraw_Click(int index, bool value)
{
    QToolButton *button = cmdDraw[std::size_t(index)];
    SetBackgroundColour(button, value ? kPressed : palette().color(QPalette::Window));
    if (!value)
        return;
    switch (index) {
    case 0: viewer_->SetLine(); break;
    case 1: viewer_->SetScribble(); break;
    case 2: viewer_->SetRect(false); break;
    case 3: viewer_->SetRect(true); break;
    case 4: viewer_->SetEllipse(); break;
    case 5: viewer_->SetText(); break;
    default:
        // The pointer only releases itself.
        button->setChecked(false);
        // The palette stays open, as no tool was picked. setChecked has already re-entered this
        // method with value false, which gave the button its window colour back.
        return;
    }
    accept();
}

// The buttons share one menu, so the Font entry is shown or hidden anew before each popup.
void frmDraw::PreparePopup(int index) { mnuPUFont->setVisible(index == 5); }

void frmDraw::cmdDraw_RightClick(int index, const QPoint &globalPosition)
{
    // The pointer, index 6, has nothing to set and gets no menu.
    if (index < 0 || index > 5)
        return;
    PreparePopup(index);
    mnuPUTools->exec(globalPosition);
}

void frmDraw::mnuPUColor_Click()
{
    // Closing the dialog without a choice keeps the colour it opened with.
    QColorDialog chooser(viewer_->DrawingTools().Color, this);
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    chooser.exec();
    viewer_->SetDrawColor(chooser.currentColor());
}

void frmDraw::mnuPUFont_Click()
{
    QFontDialog chooser(viewer_->DrawingTools().Font(), this);
    chooser.setOption(QFontDialog::DontUseNativeDialog);
    chooser.exec();
    viewer_->SetDrawFont(chooser.currentFont());
}

void frmDraw::mnuPULTBS_Click()
{
    frmLTBS dialog(this);
    dialog.SetLTBS(iLineThickness, bFill);
    dialog.exec();
    // The dialog changes the two fields on OK alone, so after Cancel this sends the viewer the
    // values they already had.
    viewer_->SetDrawLTBS(iLineThickness, bFill);
}

bool frmDraw::eventFilter(QObject *watched, QEvent *event)
try {
    if (event->type() == QEvent::ContextMenu)
        for (int index = 0; index < 7; ++index)
            if (watched == cmdDraw[std::size_t(index)]) {
                cmdDraw_RightClick(index, static_cast<QContextMenuEvent *>(event)->globalPos());
                return true;
            }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    // Qt does not support exceptions leaving an event handler, so they end here and the event
    // counts as handled.
    EndHandlerFailure();
    return true;
}

void frmDraw::keyReleaseEvent(QKeyEvent *event)
try {
    if (event->key() == Qt::Key_F1)
        ShowHelp(kHelpContextId);
    QDialog::keyReleaseEvent(event);
} catch (...) {
    EndHandlerFailure();
}
