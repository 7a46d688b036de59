/*
 * Prints pages of the viewer's image, either the one on screen or all of them as a single job.
 * SetPrintInfo fills in the sizes and the image resolution, and has to run after construction and
 * before printing. A click on OK or Print All first checks the percentage, then goes through
 * PrintPage, which works out the size, centres it and has the page view render itself. The open
 * painter is the job's state: it is kept from page to page and ended after the last one.
 */
#include "frmPrint.h"

#include "core/DialogControls.h"
#include "core/DialogServices.h"
#include "core/HandlerGuard.h"
#include "frmDocView.h"
#include "platform/Colours.h"
#include "platform/ImageControl.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QRadioButton>

namespace {
const QColor kBackground(182, 203, 224);
constexpr int kPrinterError = 482;
// Layout on the page is done in twips: a printable width of 8 inches becomes 8 * 1440 = 11520.
constexpr double kTwipsPerInch = 1440;

// The label starts out empty and SetPrintInfo fills it. Widths are aligned right and heights left,
// so both numbers sit close to the "x" between them.
QLabel *SizeLabel(QWidget *frame, const QString &name, int left, Qt::Alignment alignment)
{
    QLabel *label = AddLabel(frame, name, QString(), left, 330, 1000, 285);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(SansSerifFont(9.75));
    return label;
}
}

frmPrint::frmPrint(frmDocView *viewer) : SkinnedDialog(viewer), viewer_(viewer), printer_(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print Image"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(5820), TwipsToPixels(2430));
    setFont(SansSerifFont(8.25, true));
    imgCreate[1]->hide();

    SSFrame1 = new QGroupBox(QStringLiteral("Scale Options"), this);
    PlaceInTwips(SSFrame1, 108, 144, 2748, 1632);
    auto option = [this](const QString &name, const QString &caption, int top) {
        auto *button = new QRadioButton(caption, SSFrame1);
        button->setObjectName(name);
        button->setFont(SansSerifFont(9.75));
        PlaceInTwips(button, 180, top, 1200, 300);
        return button;
    };
    optNoScale = option(QStringLiteral("optNoScale"), QStringLiteral("Don't Scale"), 252);
    optFit = option(QStringLiteral("optFit"), QStringLiteral("Fit to Page"), 684);
    optScale = option(QStringLiteral("optScale"), QStringLiteral("Scale"), 1080);
    txtScale = new QLineEdit(QStringLiteral("100"), SSFrame1);
    txtScale->setObjectName(QStringLiteral("txtScale"));
    PlaceInTwips(txtScale, 1440, 1080, 615, 285);
    txtScale->setEnabled(false);
    AddLabel(SSFrame1, QStringLiteral("lblPercent"), QStringLiteral("%"), 2100, 1110, 200, 285);
    // The percentage box is open exactly while "Scale" is chosen.
    connect(optScale, &QRadioButton::toggled, txtScale, Guarded([this](bool scale) { txtScale->setEnabled(scale); }));

    SSFrame2 = new QGroupBox(QStringLiteral("Paper Size"), this);
    PlaceInTwips(SSFrame2, 3024, 180, 2568, 732);
    SSFrame3 = new QGroupBox(QStringLiteral("Image Size"), this);
    PlaceInTwips(SSFrame3, 3024, 1008, 2568, 732);
    for (QGroupBox *frame : {SSFrame2, SSFrame3})
        AddLabel(frame, QStringLiteral("lblBy"), QStringLiteral("x"), 1230, 330, 150, 285);
    lblPWidth = SizeLabel(SSFrame2, QStringLiteral("lblPWidth"), 120, Qt::AlignRight);
    lblPHeight = SizeLabel(SSFrame2, QStringLiteral("lblPHeight"), 1440, Qt::AlignLeft);
    lblImgWidth = SizeLabel(SSFrame3, QStringLiteral("lblImgWidth"), 120, Qt::AlignRight);
    lblImgHeight = SizeLabel(SSFrame3, QStringLiteral("lblImgHeight"), 1440, Qt::AlignLeft);

    cmdPrint[0] = AddPictureButton(QStringLiteral("OK"), ButtonRole::Confirm, 4335, 1875, 1260, 420);
    cmdPrint[1] = AddPictureButton(QStringLiteral("Cancel"), ButtonRole::Cancel, 2970, 1875, 1260, 420);
    cmdPrint[2] = AddPictureButton(QStringLiteral("Setup &Printer"), ButtonRole::Other, 240, 1875, 1260, 420);
    cmdPrint[3] = AddPictureButton(QStringLiteral("Print &All"), ButtonRole::Other, 1590, 1860, 1380, 420);
    // SetPrintInfo opens this button once it finds more than one page.
    cmdPrint[3]->setEnabled(false);
    for (int index = 0; index < 4; ++index) {
        cmdPrint[std::size_t(index)]->setObjectName(QStringLiteral("cmdPrint%1").arg(index));
        connect(cmdPrint[std::size_t(index)], &PictureButton::clicked, this, Guarded([this, index] { cmdPrint_Click(index); }));
    }
    // Each call puts its second widget right after its first, so the pairs have to run in chain
    // order.
    setTabOrder(optNoScale, optFit);
    setTabOrder(optFit, optScale);
    setTabOrder(optScale, txtScale);
    setTabOrder(txtScale, cmdPrint[0]);
    setTabOrder(cmdPrint[0], cmdPrint[1]);
    setTabOrder(cmdPrint[1], cmdPrint[2]);
    setTabOrder(cmdPrint[2], cmdPrint[3]);
    // One option must be checked from the start: ChosenScale takes "neither of the first two" to
    // mean a percentage.
    optNoScale->setChecked(true);

    // Form_Load
    CenterForm(this);
    FitCaptionsToText();
    SetBackgroundColour(this, kBackground);
    for (QRadioButton *button : {optNoScale, optFit, optScale})
        SetBackgroundColour(button, kBackground);
}

// Defined here because the header only declares QPainter, and destroying the unique_ptr to it
// needs the complete type.
frmPrint::~frmPrint() = default;

int frmPrint::HelpContextId() const { return 1019; }

// A plain window: it moves by its title bar only.
void frmPrint::mousePressEvent(QMouseEvent *event) { QDialog::mousePressEvent(event); }
void frmPrint::mouseMoveEvent(QMouseEvent *event) { QDialog::mouseMoveEvent(event); }
void frmPrint::mouseReleaseEvent(QMouseEvent *event) { QDialog::mouseReleaseEvent(event); }

// Read from the printer at each call, so a paper or margin change made in the setup dialog counts
// for the next page printed.
QSizeF frmPrint::PrintableTwips() const
{
    return printer_.pageLayout().paintRect(QPageLayout::Inch).size() * kTwipsPerInch;
}

void frmPrint::SetPrintInfo()
{
    const QSizeF printable = PrintableTwips();
    lblPWidth->setText(InchesText(printable.width() / kTwipsPerInch));
    lblPHeight->setText(InchesText(printable.height() / kTwipsPerInch));
    const ImageControl *view = viewer_->ImgEdtView;
    // An image without a usable resolution is taken as 300 dpi, which also avoids dividing by zero
    // below. At 300 dpi, 2550 pixels give 8.5 inches.
    miImageDpi = view->Resolution() > 0 ? view->Resolution() : 300;
    if (view->ImageWidth() > 0)
        lblImgWidth->setText(InchesText(double(view->ImageWidth()) / miImageDpi));
    if (view->ImageHeight() > 0)
        lblImgHeight->setText(InchesText(double(view->ImageHeight()) / miImageDpi));
    if (view->PageCount() > 1)
        cmdPrint[3]->setEnabled(true);
}

PrintScale frmPrint::ChosenScale() const
{
    if (optNoScale->isChecked())
        return PrintScale::NoScale;
    return optFit->isChecked() ? PrintScale::FitToPage : PrintScale::Percent;
}

// Tries the typed text on PrintSize with dummy sizes of 1, as only whether a size comes back
// matters. With the other two options the text is not looked at, so a bad entry there blocks
// nothing.
bool frmPrint::CheckPercentage()
{
    if (ChosenScale() != PrintScale::Percent || PrintSize(PrintScale::Percent, {1, 1}, {1, 1}, 1, txtScale->text()))
        return true;
    MsgBox(QStringLiteral("Invalid data. Please try again."), MsgIcon::Information);
    txtScale->setFocus();
    return false;
}

void frmPrint::cmdPrint_Click(int index)
{
    switch (index) {
    case 0:
        if (!CheckPercentage())
            return;
        {
            // The inner block ends the wait cursor's life before the dialog closes.
            WaitCursor hourglass;
            PrintPage(true);
        }
        accept();
        break;
    case 1:
        reject();
        break;
    case 2: {
        // Works on printer_ itself, so the choices hold for a later OK or Print All in this
        // window.
        QPrintDialog setup(&printer_, this);
        setup.exec();
        break;
    }
    case 3:
        if (!CheckPercentage())
            return;
        {
            WaitCursor hourglass;
            PrintAll();
        }
        // No accept here: PrintAll closes the dialog itself.
        break;
    default:
        break;
    }
}

void frmPrint::ReportPrintError(const char *routine, int number)
{
    MsgBox(QStringLiteral("An error occured in your software at %1. Error: %2").arg(QString::fromLatin1(routine)).arg(number),
           MsgIcon::Critical);
}

// The first call opens the job and later ones continue it. For three pages from PrintAll this
// gives begin and draw, then newPage and draw twice more, with the painter ended by the caller.
// With lastPage true the job ends here.
void frmPrint::PrintPage(bool lastPage)
{
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&printer_)) {
            // A painter left in place would make the next call believe that a job is open.
            painter_.reset();
            ReportPrintError("PrintPage", kPrinterError);
            return;
        }
    } else if (pageBreakPending_) {
        printer_.newPage();
    }
    // A page break waits for the next page, so the job never ends on an empty sheet.
    pageBreakPending_ = !lastPage;
    const ImageControl *view = viewer_->ImgEdtView;
    const QSizeF printable = PrintableTwips();
    const QSizeF size = PrintSize(ChosenScale(), printable, view->Image().size(), miImageDpi, txtScale->text())
                            .value_or(QSizeF());
    // scale multiplies into the current transform, and a new page does not reset it; without save
    // and restore the second page would be scaled twice.
    painter_->save();
    // From here on one unit is a twip. At 600 dpi the factor is 600 / 1440, so 1440 twips cover
    // 600 dots, or one inch.
    painter_->scale(printer_.resolution() / kTwipsPerInch, printer_.resolution() / kTwipsPerInch);
    // Reached through viewer_ because view points to a const control.
    viewer_->ImgEdtView->SetDestRect(CentredOnPage(printable, size));
    view->Render(*painter_);
    painter_->restore();
    if (lastPage) {
        painter_->end();
        painter_.reset();
    }
}

// Render draws the page the view holds, so each page is shown before it is printed. PrintPage is
// always told that more may follow, since a later page can still be skipped; the job is ended
// after the loop instead.
void frmPrint::PrintAll()
{
    frmDocView &viewer = *viewer_;
    for (int page = 0; page < viewer.mlPages; ++page) {
        // Each page shows on screen while it prints; one whose data proves damaged is said so
        // and left out, not printed as a copy of the page before it.
        if (!viewer.ShowPageAt(page))
            continue;
        viewer.ImgEdtView->Refresh();
        LetPendingMessagesRun();
        PrintPage(false);
    }
    // The view counts pages from 0 and mlCurPage from 1, so both lines mean the first page.
    viewer.ImgEdtView->SetCurrentPage(0);
    viewer.mlCurPage = 1;
    viewer.ImgEdtView->Refresh();
    // There is no painter when no page could be shown or the printer did not start.
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
    accept();
}
