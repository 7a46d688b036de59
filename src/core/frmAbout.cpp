/*
 * Builds the borderless About box in code, fills in its captions and answers its two buttons. The
 * controls form a chain of parents: the window holds the panel, the panel holds the artwork, and
 * the artwork holds the texts, buttons and illustration, so moving the artwork moves them too. The
 * constructor ends with Form_Load, which puts the version and the notice into the second and third
 * labels. Each click reaches cmdLicense_Click with the button's array index, which closes the box
 * or looks for a system-information program to start.
 */
#include "frmAbout.h"

#include "Artwork.h"
#include "DialogServices.h"
#include "Globals.h"
#include "HandlerGuard.h"
#include "platform/Colours.h"
#include "platform/MsgBox.h"
#include "platform/Panel3D.h"
#include "platform/PictureButton.h"
#include "platform/Shell.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QStandardPaths>

namespace {
const QString kRightsNotice = QStringLiteral("Copyright \u00A9 2002-2025 Vobix. All rights reserved.");

// Stops at the first name that PATH resolves; an empty result means none did, which StartSysInfo
// tests for.
QString FindSystemInfoProgram()
{
    for (const char *name : kSystemInfoPrograms) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// The labels fit themselves to their text and stay centred where they were placed.
void SetCentredCaption(QLabel *label, const QString &caption)
{
    // Taken before the text changes, since adjustSize changes the width. A label at x 100 and 200
    // wide has its centre at 199; a caption 80 wide then starts at 199 - 40 = 159.
    const int centre = label->geometry().center().x();
    label->setText(caption);
    label->adjustSize();
    label->move(centre - label->width() / 2, label->y());
}
}

frmAbout::frmAbout(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(TwipsToPixels(7680), TwipsToPixels(3990));
    SetBackgroundColour(this, QColor(128, 128, 128));

    spnlSplash = new Panel3D(this);
    spnlSplash->setObjectName(QStringLiteral("spnlSplash"));
    spnlSplash->setGeometry(TwipsRect(0, 0, 7665, 3975));

    picLicense[1] = new QLabel(spnlSplash);
    picLicense[1]->setGeometry(TwipsRect(60, 60, 7545, 3855));
    picLicense[1]->setPixmap(AboutArt(picLicense[1]->size()));
    picLicense[0] = new QLabel(picLicense[1]);
    // Reaches down to 1380 + 5100 = 6480 twips, past the artwork's height of 3855; being its
    // child, the illustration is clipped at the artwork's lower edge.
    picLicense[0]->setGeometry(TwipsRect(0, 1380, 2370, 5100));
    picLicense[0]->setPixmap(AboutSideArt(picLicense[0]->size()));
    for (int index = 0; index < int(picLicense.size()); ++index)
        picLicense[index]->setObjectName(QStringLiteral("picLicense%1").arg(index));

    const QSize buttonSize = TwipsRect(0, 0, 1215, 345).size();
    const PictureList buttonPictures = WideButtonPictures(buttonSize);
    const std::array<QString, 2> captions{QStringLiteral("OK"), QStringLiteral("System Info...")};
    const std::array<int, 2> tops{2910, 3330};
    const std::array<int, 2> pictures{1, 7};
    // The dialogs' small caption size, so "System Info..." fits its narrow button.
    QFont buttonFont = font();
    buttonFont.setPointSizeF(8.25);
    for (int index = 0; index < int(cmdLicense.size()); ++index) {
        cmdLicense[index] = new PictureButton(captions[index], picLicense[1]);
        cmdLicense[index]->setObjectName(QStringLiteral("cmdLicense%1").arg(index));
        cmdLicense[index]->setGeometry(TwipsRect(6210, tops[index], 1215, 345));
        cmdLicense[index]->SetPicture(Picture(buttonPictures, pictures[index]));
        cmdLicense[index]->setFont(buttonFont);
        // The index is captured by value, because the loop variable is gone by the time a click
        // comes.
        connect(cmdLicense[index], &QPushButton::clicked, this, Guarded([this, index] { cmdLicense_Click(index); }));
    }
    cmdLicense[0]->setDefault(true);

    const std::array<int, 3> labelTops{1650, 1890, 2130};
    for (int index = 0; index < int(lblLicense.size()); ++index) {
        lblLicense[index] = new QLabel(QStringLiteral("Vobix Personal Edition"), picLicense[1]);
        lblLicense[index]->setObjectName(QStringLiteral("lblLicense%1").arg(index));
        // Only the middle of this box matters later: captions are centred near 2850 + 4600 / 2 =
        // 5150 twips, while the width shrinks to the text.
        lblLicense[index]->setGeometry(TwipsRect(2850, labelTops[index], 4600, 195));
        lblLicense[index]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lblLicense[index]->setAttribute(Qt::WA_TranslucentBackground);
        SetCentredCaption(lblLicense[index], lblLicense[index]->text());
    }

    Form_Load();
}

void frmAbout::Form_Load()
{
    CenterForm(this);
    QWidget *artwork = picLicense[1];
    // With the sizes from the constructor, (7665 - 7545) / 2 leaves about 60 twips on either side,
    // and (3975 - 3855) / 2 the same above and below.
    artwork->move((spnlSplash->width() - artwork->width()) / 2, (spnlSplash->height() - artwork->height()) / 2);
    spnlSplash->SetBackColor(QColor(183, 205, 235));
    SetCentredCaption(lblLicense[1], QStringLiteral("Version ") + gsVerMajor + u'.' + gsVerMinor);
    SetCentredCaption(lblLicense[2], kRightsNotice);
    LetPendingMessagesRun();
}

void frmAbout::cmdLicense_Click(int index)
{
    if (index == 0)
        done(QDialog::Accepted);
    else if (index == 1)
        StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    // Captures nothing, so a copy of it stays valid after this function has returned.
    const auto unavailable = [] { MsgBox(QStringLiteral("System Information Is Unavailable At This Time")); };
    const QString program = FindSystemInfoProgram();
    if (program.isEmpty())
        unavailable();
    else
        TheShell().StartProgram(program, {}, unavailable);
}
