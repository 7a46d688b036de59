#include "frmDocView.h"

#include "frmDraw.h"
#include "frmPrint.h"
#include "LoadedDocument.h"
#include "ViewerArtwork.h"
#include "core/datafolder/DataFiles.h"
#include "core/DialogServices.h"
#include "core/Documents.h"
#include "core/HandlerGuard.h"
#include "core/Mail.h"
#include "platform/DbError.h"
#include "platform/ImageControl.h"
#include "platform/MsgBox.h"
#include "views/DataGrid.h"
#include "views/GridDataControl.h"
#include "views/MainWindowHub.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
constexpr int kHelpContextId = 1017;
constexpr int kTwipsPerPixel = 15;
constexpr int kPageLabelWidth = 700 / kTwipsPerPixel;

// A long scan's "140/150" is wider than the page label's box: the box grows rather than
// cut off the page number.
void WidenToShowText(QLineEdit &edit)
{
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
    const QMargins margins = edit.textMargins();
    // A line edit keeps two pixels each side of its text, and one for the cursor.
    const int needed = edit.fontMetrics().horizontalAdvance(edit.text()) + 2 * frame + margins.left() +
                       margins.right() + 2 * 2 + 1;
    edit.setFixedWidth(std::max(kPageLabelWidth, needed));
}
const QString kLoadFailed = QStringLiteral("Failed to load the image.");
const QString kNoMemoryToDraw = QStringLiteral("There is not enough memory to draw on this page.");
const QString kNoMemoryToTurn = QStringLiteral("There is not enough memory to turn this page.");
const QString kSaveMarksQuestion = QStringLiteral("Do you want to save the changes you made to this document?");
const QString kNoMemoryForMorePages =
    QStringLiteral("There is not enough memory to draw on more pages. Save the document first.");

const char *const kTooltips[18] = {nullptr,          "Save",           "Zoom In",      "Zoom Out",
                                   "Best Fit",       "Fit To Width",   "Fit to Height", "Rotate Left",
                                   "Rotate Right",   nullptr,          "Previous Page", nullptr,
                                   "Next Page",      "Edit Image",     "Email",        "Print",
                                   "Previous Image", "Next Image"};
}

frmDocView::frmDocView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDocView"));
    setWindowTitle(QStringLiteral("Vobix Viewer"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    resize(8175 / kTwipsPerPixel, 5505 / kTwipsPerPixel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolbar();
    layout->addWidget(tbarView);

    ImgEdtView = new ImageControl(this);
    ImgEdtView->setObjectName(QStringLiteral("ImgEdtView"));
    ImgEdtView->SetDisplay(true);
    ImgEdtView->SetZoomMode(ImageControl::ZoomByPercent);
    ImgEdtView->SetZoom(100);
    layout->addWidget(ImgEdtView, 1);
    connect(ImgEdtView, &ImageControl::MouseDown, this,
            Guarded([this](Qt::MouseButton, Qt::KeyboardModifiers, double x, double y) { ImgEdtView_MouseDown(x, y); }));
    connect(ImgEdtView, &ImageControl::MouseMove, this,
            Guarded([this](Qt::MouseButtons, Qt::KeyboardModifiers, double x, double y) { ImgEdtView_MouseMove(x, y); }));
    connect(ImgEdtView, &ImageControl::MouseUp, this,
            Guarded([this](Qt::MouseButton, Qt::KeyboardModifiers, double x, double y) { ImgEdtView_MouseUp(x, y); }));
    connect(ImgEdtView, &ImageControl::RegionSelected, this, Guarded(this, &frmDocView::ImgEdtView_RegionSelected));

    Tx = new QPlainTextEdit(ImgEdtView->viewport());
    Tx->setObjectName(QStringLiteral("Tx"));
    Tx->setFrameShape(QFrame::NoFrame);
    // The box is the note's place on the page, its text where the page takes it: no margin,
    // nothing scrolled out of sight.
    Tx->document()->setDocumentMargin(0);
    Tx->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Tx->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Tx->hide();
    Tx->installEventFilter(this);
    connect(Tx, &QPlainTextEdit::textChanged, this, Guarded([this] { FitNoteBox(); }));
    ImgEdtView->viewport()->installEventFilter(this);
    for (QScrollBar *bar : {ImgEdtView->horizontalScrollBar(), ImgEdtView->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, Guarded([this] { FollowPendingText(); }));

    // Form_Load: the text tool's font.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(21.75);
    font.setBold(true);
    moDraw.SetFont(font);
}

frmDocView::~frmDocView() = default;

void frmDocView::CreateToolbar()
{
    tbarView = new QToolBar(this);
    tbarView->setObjectName(QStringLiteral("tbarView"));
    tbarView->setIconSize(QSize(16, 16));
    tbarView->setFixedHeight(420 / kTwipsPerPixel);
    for (int index = 1; index <= 17; ++index) {
        if (index == 9) {
            tbarViewButtons[9] = tbarView->addSeparator();
            continue;
        }
        if (index == 11) {
            auto *label = new QLineEdit(tbarView);
            label->setObjectName(QStringLiteral("txtView"));
            label->setFixedSize(kPageLabelWidth, 240 / kTwipsPerPixel);
            label->setAlignment(Qt::AlignCenter);
            label->setReadOnly(true);
            label->setEnabled(false);
            txtView[0] = label;
            tbarViewButtons[11] = tbarView->addWidget(label);
            continue;
        }
        QAction *button = tbarView->addAction(ViewerArtwork::ToolbarIcon(index), QString());
        button->setToolTip(QString::fromLatin1(kTooltips[index]));
        connect(button, &QAction::triggered, this, Guarded([this, index] { tbarView_ButtonClick(index); }));
        tbarViewButtons[std::size_t(index)] = button;
    }
}

bool frmDocView::LoadImage(const QString &sFile, bool bFullPath)
{
    return MayLetGoOfMarks() && ShowDocument(sFile, bFullPath);
}

bool frmDocView::ShowDocument(const QString &sFile, bool bFullPath)
{
    // A name that is no data file's loads nothing, so the viewer's Save cannot write there.
    const QString path = bFullPath ? sFile : StoredDataFilePath(sFile);
    LoadedDocument::Opened opened = LoadedDocument::Open(path);
    const int error = opened.pages ? ImgEdtView->LoadPages(path, std::move(opened.pages)) : opened.error;
    if (error) {
        ReportError(error, kLoadFailed);
        return false;
    }
    if (QWidget *main = MainWindowWidget()) {
        resize(main->size());
        move(1, 1);
    }
    // The view's width: the window's less 100 twips.
    const int viewWidth = int(std::nearbyint((width() * kTwipsPerPixel - 100) / double(kTwipsPerPixel)));
    const int imageWidth = ImgEdtView->ImageWidth();
    if (viewWidth < imageWidth) {
        ImgEdtView->SetZoomMode(ImageControl::ZoomByPercent);
        ImgEdtView->SetZoom(double(viewWidth) / imageWidth * 100 - 1);
    }
    mlPages = ImgEdtView->PageCount();
    mlCurPage = 1;
    ImgEdtView->Refresh();
    ShowPageTop();
    document_ = std::move(opened.document);
    moDraw.hDC = ImgEdtView;
    moDraw.Fill = true;
    moDraw.Transparent = false;
    moDraw.LineThickness = 1;
    mbDrawing = false;
    Tx->hide();
    ShowPage();
    return true;
}

void frmDocView::ShowPage()
{
    txtView[0]->setText(QStringLiteral("%1/%2").arg(mlCurPage).arg(mlPages));
    WidenToShowText(*txtView[0]);
    tbarViewButtons[10]->setEnabled(mlCurPage > 1);
    tbarViewButtons[12]->setEnabled(mlCurPage < mlPages);
}

void frmDocView::ChangePage(int step)
{
    const int target = mlCurPage + step;
    if (target < 1 || target > mlPages)
        return;
    // A text typed on this page belongs to it: placed before the page is left.
    if (!PlacePendingTextOrReport() || !ShowPageAt(target - 1))
        return;
    mlCurPage = target;
    ImgEdtView->Refresh();
    ShowPageTop();
    ShowPage();
}

void frmDocView::ShowPageTop()
{
    // A page is read from its top: the place scrolled to on the page left lies elsewhere on this one.
    QScrollBar *bar = ImgEdtView->verticalScrollBar();
    bar->setValue(bar->minimum());
}

bool frmDocView::ShowPageAt(int index)
{
    // A page is decoded as it is shown.
    if (ImgEdtView->SetCurrentPage(index))
        return true;
    ReportError(ImgEdtView->LastError(), kLoadFailed);
    return false;
}

int frmDocView::ShownZoom() const { return int(std::nearbyint(ImgEdtView->Zoom())); }

void frmDocView::ZoomIn()
{
    const int zoom = ShownZoom();
    if (zoom > 490)
        return;
    ImgEdtView->SetZoomMode(ImageControl::ZoomByPercent);
    ImgEdtView->SetZoom(zoom + 10);
}

void frmDocView::ZoomOut()
{
    const int zoom = ShownZoom();
    if (zoom <= 1)
        return;
    ImgEdtView->SetZoomMode(ImageControl::ZoomByPercent);
    ImgEdtView->SetZoom(zoom >= 20 ? zoom - 10.0 : zoom / 2.0);
}

void frmDocView::FitTo(bool width)
{
    ImgEdtView->SetZoomMode(ImageControl::ZoomByPercent);
    ImgEdtView->SetZoom(100);
    ImgEdtView->Refresh();
    if (!ImgEdtView->HasImage())
        return;
    const double view = width ? ImgEdtView->width() : ImgEdtView->height();
    const double image = width ? ImgEdtView->ImageWidth() : ImgEdtView->ImageHeight();
    ImgEdtView->SetZoom(view / image * 100 - 1);
}

void frmDocView::RotatePage(int hundredths)
{
    // The pending text's rectangle lies on the page as it is now: placed there, it turns with it.
    if (!PlacePendingTextOrReport())
        return;
    if (!ImgEdtView->Rotate(QColor(255, 0, 0), hundredths)) {
        MsgBox(kNoMemoryToTurn, MsgIcon::Exclamation);
        return;
    }
    ImgEdtView->SetZoom(100);
}

void frmDocView::tbarView_ButtonClick(int index)
{
    switch (index) {
    case 1: Save(); return;
    case 2: ZoomIn(); break;
    case 3: ZoomOut(); break;
    case 4: ImgEdtView->SetZoomMode(ImageControl::BestFit); break;
    case 5: FitTo(true); break;
    case 6: FitTo(false); break;
    case 7: RotatePage(9000); break;
    case 8: RotatePage(27000); break;
    case 10: ChangePage(-1); return;
    case 12: ChangePage(+1); return;
    case 13: EditImage(); return;
    case 14: EmailViewedFile(); return;
    case 15: PrintImage(); return;
    case 16: ShowAdjacentImage(-1); return;
    case 17: ShowAdjacentImage(+1); return;
    default: return;
    }
    ImgEdtView->Refresh();
    FollowPendingText();
}

bool frmDocView::Save()
{
    // What the page shows is what is saved: a text still being typed goes in too.
    if (!PlacePendingText() && !PlacePendingTextAfterWriting())
        return false;
    if (!WriteFileBack())
        return false;
    ShowMessage(QStringLiteral("Successfully saved the file."));
    return true;
}

bool frmDocView::HasUnsavedMarks() const
{
    return !ImgEdtView->ChangedPages().empty() || (Tx->isVisible() && !Tx->toPlainText().isEmpty());
}

bool frmDocView::MayLetGoOfMarks()
{
    if (!HasUnsavedMarks())
        return true;
    switch (MsgBox(kSaveMarksQuestion, MsgIcon::Exclamation, MsgButtons::YesNoCancel, MsgResult::Yes)) {
    case MsgResult::Yes: return Save();
    case MsgResult::No: return true;
    default: return false;
    }
}

void frmDocView::reject()
try {
    if (MayLetGoOfMarks())
        QDialog::reject();
} catch (...) {
    EndHandlerFailure();
}

bool frmDocView::PlacePendingTextAfterWriting()
{
    if (ImgEdtView->LastCanvasRefusal() != ImageControl::CanvasRefusal::ChangedPagesFull) {
        ReportRefusedDrawing();
        return false;
    }
    return WriteFileBack() && PlacePendingTextOrReport();
}

bool frmDocView::WriteFileBack()
{
    const SaveResult result = document_.Save(ImgEdtView->Pages(), ImgEdtView->ChangedPages());
    if (result.error) {
        // The marks stay on screen: nothing of them reached the file.
        ReportError(result.error, QStringLiteral("Failed to save the file."), result.reason, MsgIcon::Critical);
        return false;
    }
    LetGoOfSavedMarks();
    return true;
}

void frmDocView::LetGoOfSavedMarks()
{
    // The saved file holds the marks now: opened again, the pages drawn on no longer stay
    // decoded, so further pages have room to be drawn on. The page shown stays current.
    const int page = ImgEdtView->CurrentPage();
    if (ImgEdtView->LoadFile(document_.Path()) == 0)
        ImgEdtView->SetCurrentPage(page);
    ImgEdtView->Refresh();
    // The main window's listed row shows the file as saved: its size, and its new name.
    if (MainWindowHub *main = MainHub())
        main->RelistShownGrid();
}

void frmDocView::EditImage()
{
    frmDraw palette(this);
    palette.iLineThickness = moDraw.LineThickness;
    palette.bFill = moDraw.Fill;
    palette.exec();
    // The page is worked on next: the window manager need not give the viewer back the keys
    // when the palette closes, and a note's box would then take none.
    activateWindow();
}

void frmDocView::PrintImage()
{
    // Printed as shown: a text still being typed goes onto the page first.
    if (!PlacePendingTextOrReport())
        return;
    frmPrint printDialog(this);
    printDialog.SetPrintInfo();
    printDialog.exec();
    ShowPage();
}

void frmDocView::EmailViewedFile()
{
    // The stored file: marks reach the mail only once saved.
    const QString file = document_.Path();
    const MailSummary summary = SummaryOfFiles(1, QFileInfo(file).size());
    const QString attachment = MailAttachmentCopy(file, StoredFileTitle(QFileInfo(file).fileName()));
    if (!attachment.isEmpty()) {
        HandMailToClient(summary.subject, summary.note, {attachment});
        return;
    }
    MsgBox(QStringLiteral("Failed to email."), MsgIcon::Critical);
    MsgBox(QStringLiteral("Failed to send the mail."), MsgIcon::Critical);
}

void frmDocView::ShowAdjacentImage(int step)
{
    const MainWindowHub *main = MainHub();
    if (!main)
        return;
    DataGrid *grid = main->BrowseGrid();
    // The nearest image from the grid's row in the direction pressed: the viewer shows
    // images only, so rows of other kinds are passed over. With no row current, Next starts
    // before the first row and Previous after the last.
    const auto nearestImage = [grid, step]() -> std::optional<int> {
        const GridDataControl *rows = grid->DataControl();
        const int from = grid->Row() >= 0 ? grid->Row() : step > 0 ? -1 : rows->RecordCount();
        for (int row = from + step; row >= 0 && row < rows->RecordCount(); row += step)
            if (rows->Value(row, QStringLiteral("FileType")).toInt() == FileKind::Image)
                return row;
        return std::nullopt;
    };
    // The image takes the place of the document shown: its unsaved marks are asked about
    // before the row moves.
    if (nearestImage() && !MayLetGoOfMarks())
        return;
    // Saved, the grid lists its rows again: the image is looked for anew.
    const std::optional<int> target = nearestImage();
    if (!target) {
        // The row and the document shown stay, and the press is seen to have been heard.
        ShowMessage(step < 0 ? QStringLiteral("There is no previous image.") : QStringLiteral("There is no next image."));
        return;
    }
    grid->SetRow(*target);
    ShowDocument(grid->DataControl()->Value(*target, QStringLiteral("FileName")).toString(), false);
}

// --- Annotation tools ---------------------------------------------------------------

void frmDocView::SetScribble()
{
    ImgEdtView->SetRectSelection(false);
    mlTool = 0;
}

void frmDocView::SetLine()
{
    ImgEdtView->SetRectSelection(false);
    mlTool = 4;
}

void frmDocView::SetRect(bool bFill)
{
    ImgEdtView->SetRectSelection(true);
    if (bFill)
        moDraw.Fill = true;
    // The tool picked decides the shape: the back style only says opaque or highlighter.
    rectangleFilled_ = bFill;
    mlTool = 2;
}

void frmDocView::SetEllipse()
{
    ImgEdtView->SetRectSelection(true);
    mlTool = 3;
}

void frmDocView::SetText()
{
    ImgEdtView->SetRectSelection(true);
    mlTool = 1;
}

void frmDocView::SetDrawFont(const QFont &font)
{
    moDraw.SetFont(font);
    FitNoteBox();
}

void frmDocView::SetDrawLTBS(int iLine, bool bFill)
{
    moDraw.Fill = bFill;
    moDraw.Transparent = !bFill;
    moDraw.LineThickness = iLine;
}

void frmDocView::SetDrawColor(const QColor &colour)
{
    if (colour.isValid())
        moDraw.Color = colour;
}

void frmDocView::ImgEdtView_MouseDown(double x, double y)
{
    if (mbDrawing)
        return;
    mbDrawing = true;
    moDraw.DrawLineStart(x, y);
}

void frmDocView::ImgEdtView_MouseMove(double x, double y)
{
    if (!mbDrawing)
        return;
    if (mlTool == 4) {
        CheckDrawn(moDraw.DrawLineMove(x, y));
    } else {
        CheckDrawn(moDraw.DrawLineEnd(x, y, true));
        moDraw.DrawLineStart(x, y);
    }
    ImgEdtView->Refresh();
}

void frmDocView::ImgEdtView_MouseUp(double x, double y)
{
    if (!mbDrawing)
        return;
    CheckDrawn(moDraw.DrawLineEnd(x, y, mlTool == 0));
    mbDrawing = false;
    ImgEdtView->Refresh();
}

void frmDocView::CheckDrawn(bool drawn)
{
    if (drawn)
        return;
    // Once for the stroke: the moves after it would only fail again.
    mbDrawing = false;
    ReportRefusedDrawing();
}

void frmDocView::ReportRefusedDrawing()
{
    const bool othersHeld = ImgEdtView->LastCanvasRefusal() == ImageControl::CanvasRefusal::ChangedPagesFull;
    MsgBox(othersHeld ? kNoMemoryForMorePages : kNoMemoryToDraw, MsgIcon::Exclamation);
}

void frmDocView::ImgEdtView_RegionSelected(double x1, double y1, double x2, double y2)
{
    if (Tx->isVisible())
        return;
    if (mlTool == 1) {
        selectedNote_ = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        QPalette palette = Tx->palette();
        palette.setColor(QPalette::Text, moDraw.Color);
        Tx->setPalette(palette);
        Tx->clear();
        FitNoteBox();
        Tx->show();
        Tx->setFocus();
    } else if (mlTool == 2) {
        CheckDrawn(moDraw.DrawRect(x1, y1, x2, y2, rectangleFilled_));
    } else if (mlTool == 3) {
        CheckDrawn(moDraw.DrawEllipse(x1, y1, x2, y2));
    }
    ImgEdtView->Refresh();
}

bool frmDocView::Form_KeyDown(int keyCode)
{
    if ((keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter) || !Tx->isVisible())
        return false;
    PlacePendingTextOrReport();
    return true;
}

bool frmDocView::PlacePendingText()
{
    if (!Tx->isVisible())
        return true;
    const QString text = Tx->toPlainText();
    // An empty box has nothing to place: the page stays as it was.
    if (!text.isEmpty() && !moDraw.DrawTheText(pendingText_.left(), pendingText_.top(), pendingText_.right(),
                                               pendingText_.bottom(), text))
        return false;
    Tx->hide();
    ImgEdtView->Refresh();
    return true;
}

bool frmDocView::PlacePendingTextOrReport()
{
    if (PlacePendingText())
        return true;
    ReportRefusedDrawing();
    return false;
}

void frmDocView::FitNoteBox()
{
    pendingText_ = moDraw.NoteBox(selectedNote_, Tx->toPlainText(), ImgEdtView->Image().size());
    FollowPendingText();
}

void frmDocView::FollowPendingText()
{
    // The note shows as large as the page will hold it, so the box measured on the page holds
    // it on screen too.
    Tx->setFont(moDraw.ShownTextFont(ImgEdtView->Zoom() / 100, Tx->logicalDpiY()));
    Tx->setGeometry(QRectF(ImgEdtView->FromImage(pendingText_.topLeft()),
                           ImgEdtView->FromImage(pendingText_.bottomRight()))
                        .toRect());
}

void frmDocView::Form_KeyUp(int keyCode)
{
    if (keyCode == Qt::Key_F1)
        ShowHelp(kHelpContextId);
}

bool frmDocView::eventFilter(QObject *watched, QEvent *event)
try {
    if (watched == Tx && event->type() == QEvent::KeyPress)
        return Form_KeyDown(static_cast<QKeyEvent *>(event)->key());
    // A resized view fits or centres the page anew.
    if (watched == ImgEdtView->viewport() && event->type() == QEvent::Resize)
        FollowPendingText();
    return QDialog::eventFilter(watched, event);
} catch (...) {
    EndHandlerFailure();
    return true;
}

void frmDocView::keyPressEvent(QKeyEvent *event)
try {
    // The keys that the focused control leaves: Enter places a pending text even after a
    // click elsewhere took the focus from its box.
    if (!Form_KeyDown(event->key()))
        QDialog::keyPressEvent(event);
} catch (...) {
    EndHandlerFailure();
}

void frmDocView::keyReleaseEvent(QKeyEvent *event)
try {
    Form_KeyUp(event->key());
    QDialog::keyReleaseEvent(event);
} catch (...) {
    EndHandlerFailure();
}
