#pragma once

#include "core/SkinnedDialog.h"
#include "PrintSize.h"

#include <QPrinter>

#include <array>
#include <memory>

class frmDocView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QRadioButton;

// "Print Image": prints the viewer's page on screen, or every page, centred, unscaled,
// fitted or at a percentage. A plain window with a title bar; one printer per showing.
class frmPrint : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmPrint(frmDocView *viewer);
    ~frmPrint() override;

    QGroupBox *SSFrame1, *SSFrame2, *SSFrame3;
    QRadioButton *optNoScale, *optFit, *optScale;
    QLineEdit *txtScale;
    QLabel *lblPWidth, *lblPHeight, *lblImgWidth, *lblImgHeight;
    std::array<PictureButton *, 4> cmdPrint{};
    int miImageDpi = 300;

    QPrinter &Printer() { return printer_; }

    void SetPrintInfo();
    void cmdPrint_Click(int index);

protected:
    int HelpContextId() const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QSizeF PrintableTwips() const;
    PrintScale ChosenScale() const;
    bool CheckPercentage();
    void PrintPage(bool lastPage);
    void PrintAll();
    void ReportPrintError(const char *routine, int number);

    frmDocView *viewer_;
    QPrinter printer_;
    std::unique_ptr<QPainter> painter_;
    bool pageBreakPending_ = false;
};
