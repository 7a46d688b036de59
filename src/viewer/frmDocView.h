#pragma once

#include "Draw.h"
#include "LoadedDocument.h"

#include <QDialog>

#include <array>
#include <vector>

class ImageControl;
class QAction;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;

// The built-in viewer ("Vobix Viewer"): one page of a stored image at a time, with zoom,
// fit, rotation, annotations drawn into the page, printing, saving and e-mail, and steps
// through the documents of the main window's grid.
class frmDocView : public QDialog {
    Q_OBJECT
public:
    explicit frmDocView(QWidget *parent = nullptr);
    ~frmDocView() override;

    QToolBar *tbarView;
    // The toolbar's buttons by index, 1 to 17; 9 is the separator, 11 holds the page label.
    std::array<QAction *, 18> tbarViewButtons{};
    std::array<QLineEdit *, 1> txtView{};
    // The page view: shows the current page, decoded when it is shown, and keeps the
    // marks of every page drawn on; the annotation tools draw into it.
    ImageControl *ImgEdtView;
    // Text entry of the text tool, over the note's box on the page and in the note's font as
    // the page is shown.
    QPlainTextEdit *Tx;

    int mlPages = 0;
    int mlCurPage = 0;

    // Loads a stored file (`bFullPath` false: a file of the data folder) in place of the one
    // shown, whose unsaved marks are asked about first (false when the user keeps them). The
    // whole file is checked and its first page decoded first: on failure the viewer keeps
    // what it showed.
    bool LoadImage(const QString &sFile, bool bFullPath);
    QString SavePath() const { return document_.Path(); }
    // Decodes page `index` (from 0) into the view; a page whose data proves damaged is
    // reported and the view keeps the page it showed.
    bool ShowPageAt(int index);

    void tbarView_ButtonClick(int index);
    void Form_KeyUp(int keyCode);
    // Enter commits a pending text.
    bool Form_KeyDown(int keyCode);

    // The annotation palette's setters.
    void SetScribble();
    void SetLine();
    void SetRect(bool bFill);
    void SetEllipse();
    void SetText();
    void SetDrawFont(const QFont &font);
    void SetDrawLTBS(int iLine, bool bFill);
    void SetDrawColor(const QColor &colour);
    const Draw &DrawingTools() const { return moDraw; }
    int Tool() const { return mlTool; }

    // Handlers of the page view; positions in page pixels.
    void ImgEdtView_MouseDown(double x, double y);
    void ImgEdtView_MouseMove(double x, double y);
    void ImgEdtView_MouseUp(double x, double y);
    void ImgEdtView_RegionSelected(double x1, double y1, double x2, double y2);

    // Escape and the close box: with unsaved marks, asks whether to save them first.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void CreateToolbar();
    // LoadImage once the marks shown may go.
    bool ShowDocument(const QString &sFile, bool bFullPath);
    void ChangePage(int step);
    void ShowPageTop();
    void ShowPage();
    void ZoomIn();
    void ZoomOut();
    void FitTo(bool width);
    void RotatePage(int hundredths);
    // A drawing step that could not draw for want of memory ends the stroke and says so.
    void CheckDrawn(bool drawn);
    void ReportRefusedDrawing();
    // Places a text typed but not yet placed into its rectangle, as Enter does, so that what
    // the page shows is what it holds. False, with the text still pending, when the page
    // could not be drawn on.
    bool PlacePendingText();
    // Places the pending text, reporting a refusal.
    bool PlacePendingTextOrReport();
    // The pending text's box fitted to the text typed so far (Draw::NoteBox).
    void FitNoteBox();
    // Keeps the pending text's box over its rectangle of the page as the view zooms or scrolls.
    void FollowPendingText();
    void LetGoOfSavedMarks();
    // False, reported, when nothing was saved.
    bool Save();
    // Marks drawn, pages turned or a note typed that the stored file does not hold yet.
    bool HasUnsavedMarks() const;
    // The one place where unsaved marks may be let go (closing, another document shown):
    // asks whether to save them first. Save saves them, Discard lets them go, Cancel keeps
    // them; false when they are to stay.
    bool MayLetGoOfMarks();
    // A pending text refused for the room that other pages drawn on hold: they are written
    // first, which lets go of them, and the text placed after. False, reported, otherwise.
    bool PlacePendingTextAfterWriting();
    // Writes the pages over the stored file; false, reported, when that failed.
    bool WriteFileBack();
    void EditImage();
    void PrintImage();
    void EmailViewedFile();
    // Previous (-1) and Next Image (+1): the nearest image row of the main window's grid that
    // way, or a word that there is none.
    void ShowAdjacentImage(int step);
    int ShownZoom() const;

    Draw moDraw;
    int mlTool = 0;
    // Of the rectangle tools, the filled one is picked.
    bool rectangleFilled_ = false;
    bool mbDrawing = false;
    // The rectangle selected with the text tool, and the box the pending text goes into.
    QRectF selectedNote_;
    QRectF pendingText_;
    LoadedDocument document_;
};
