/*
 * Draws a three-page letter, reduces it to one bit a pixel, writes it as a single TIFF and files
 * it as document 00000006. It has to run after BuildSampleFiling, which makes the folder row
 * 000002 that the letter is filed under.
 */
#include "SampleScan.h"

#include "platform/Connection.h"
#include "platform/DbError.h"
#include "platform/ImageFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace {
// A lineart scan: black strokes on white, one bit a pixel.
QImage ScannedPage(int number)
{
    QImage drawn(1654, 2339, QImage::Format_RGB32);  // A4 at 200 dpi
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(56);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(140, 220, QStringLiteral("Electricity Board - page %1 of 3").arg(number));
    font.setPixelSize(30);
    font.setBold(false);
    painter.setFont(font);
    // The page number shifts the readings, so pages differ: page 1 starts at 1297 kWh, page 2 at
    // 1394.
    for (int line = 0; line < 50; ++line)
        painter.drawText(140, 360 + line * 38, QStringLiteral("%1. Meter reading %2 kWh, tariff A, paid by direct debit")
                                                  .arg(line + 1)
                                                  .arg(1200 + number * 97 + line * 13));
    painter.drawRect(120, 120, 1414, 2099);
    // Ends the painting before the pixels are read below.
    painter.end();
    QImage page(drawn.size(), QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        uchar *bits = page.scanLine(y);
        // A new QImage is uninitialised. Zero is white in the colour table, so only black pixels
        // need setting afterwards.
        std::fill(bits, bits + page.bytesPerLine(), 0);
        // Anything darker than mid grey becomes black, smoothed glyph edges included. The leftmost
        // pixel is the highest bit: x 10 sets 0x20 in byte 1.
        for (int x = 0; x < drawn.width(); ++x)
            if (qGray(line[x]) < 128)
                bits[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    SetImageResolution(page, 200);
    return page;
}
}

QString AddSampleScan(const QString &dataFolder, const QString &key)
{
    const QString file = QDir(dataFolder).filePath(QStringLiteral("00000006.tif"));
    std::vector<QImage> pages;
    for (int number = 1; number <= 3; ++number)
        pages.push_back(ScannedPage(number));
    if (!WriteImageFile(file, pages, "tiff", {TiffCompression::Group4, 75}).ok())
        return QStringLiteral("cannot write the scanned letter");
    try {
        Connection db;
        db.Open(QDir(dataFolder).filePath(QStringLiteral("VOBIX.db")), key);
        // The file is already written, so the row gets its real size at once.
        db.Execute(QStringLiteral("INSERT INTO Document (DocumentID, FolderID, Name, Description, Desc50, DocumentLocked,"
                                  " DocDate, DocRef, FileName, FileType, FileSize, Del) VALUES ('00000006', '000002',"
                                  " 'Scanned Letter', 'Meter readings, three pages', 'Meter readings, three pages', 0,"
                                  " '2025-05-02', 'E-0502', '00000006.tif', 1, %1, 0)")
                       .arg(QFileInfo(file).size()));
    } catch (const DbError &error) {
        return error.description;
    }
    return QString();
}
