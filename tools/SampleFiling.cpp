/*
 * Writes the sample's image and document files into the data folder, then fills the existing keyed
 * database with rows that refer to them. The fixed SQL goes in first with file sizes of 0; a
 * second pass looks up the files on disk and stores their real sizes. File names therefore have to
 * agree between the SQL and the writing code. The first error stops the remaining work and its
 * text is returned, while files and rows written before it stay.
 */
#include "SampleFiling.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <sqlcipher/sqlite3.h>

#include <iterator>
#include <vector>

namespace {
// Run in this order, one sqlite3_exec each. IDs link the levels: document 00000001 lies in folder
// 000002, in drawer 000002, in cabinet 000003; the same number may occur in several tables. In the
// DelCab, DelDra and DelFol rows Del is 1 for what was deleted itself and 0 for an ancestor that
// only gives the path, such as Home. A document added here must not take ID 00000006, which
// AddSampleScan uses.
const char *const kStatements[] = {
    // Cabinets: Archive is in the recycle bin, Work & Tax is locked.
    "INSERT INTO Cabinet (CabinetID, Name, Description, Desc50, CreatedDate, CabinetLocked, Del) VALUES"
    " ('000003', 'Home', 'Household papers', 'Household papers', '2025-01-05', 0, 0),"
    " ('000004', 'Work & Tax', 'Clients and tax returns', 'Clients and tax returns', '2025-02-10', 1, 0),"
    " ('000005', 'Archive', 'Old papers', 'Old papers', '2024-06-01', 0, 1)",
    "INSERT INTO Drawer (CabinetID, DrawerID, Name, Description, Desc50, CreatedDate, DrawerLocked, Del) VALUES"
    " ('000003', '000002', 'Bills', 'Utility bills', 'Utility bills', '2025-01-05', 0, 0),"
    " ('000003', '000003', 'Medical', 'Health records', 'Health records', '2025-01-06', 0, 0),"
    " ('000004', '000004', 'Clients', 'Client files', 'Client files', '2025-02-10', 0, 0),"
    " ('000005', '000005', 'Old', NULL, NULL, '2024-06-01', 0, 1)",
    "INSERT INTO Folder (DrawerID, FolderID, Name, Description, Desc50, CreatedDate, FolderLocked, Del) VALUES"
    " ('000002', '000002', 'Electricity', 'Power bills', 'Power bills', '2025-01-05', 0, 0),"
    " ('000002', '000003', 'Water', 'Water bills', 'Water bills', '2025-01-07', 1, 0),"
    " ('000004', '000004', 'Acme', 'Acme Ltd.', 'Acme Ltd.', '2025-02-11', 0, 0),"
    " ('000005', '000005', '1999', NULL, NULL, '2024-06-01', 0, 1)",
    "INSERT INTO Document (DocumentID, FolderID, Name, Description, Desc50, DocumentLocked, DocDate, DocRef, DocAmt,"
    " Field1, Field2, FileName, FileType, FileSize, Del) VALUES"
    " ('00000001', '000002', 'Invoice March', 'Electricity, March', 'Electricity, March', 0, '2025-03-31', 'E-0331',"
    "  84.5, 'paid', NULL, '00000001.tif', 1, 0, 0),"
    " ('00000002', '000002', 'Contract', 'Supply contract', 'Supply contract', 0, '2025-01-02', 'C-1', NULL,"
    "  NULL, NULL, '00000002.doc', 2, 0, 0),"
    " ('00000003', '000002', 'Invoice April', 'Electricity, April', 'Electricity, April', 0, '2025-04-30', 'E-0430',"
    "  91.2, NULL, NULL, '00000003.jpg', 1, 0, 0),"
    " ('00000004', '000002', 'Old Invoice', 'Electricity, 2024', 'Electricity, 2024', 0, '2024-12-31', 'E-1231',"
    "  70, NULL, NULL, '00000004.tif', 1, 0, 1),"
    " ('00000005', '000004', 'Proposal', 'Offer to Acme', 'Offer to Acme', 1, '2025-02-12', 'P-7', 1200,"
    "  NULL, NULL, '00000005.pdf', 5, 0, 0)",
    "INSERT INTO OnHold (SeqNum, Name, FileName, FileType, FileSize) VALUES"
    " (1, 'Unknown1', 'z1.tif', 1, 0), (2, 'Unknown2', 'z2.jpg', 1, 0)",
    // The recycle bin: the whole Archive cabinet, and one document with its ancestors as path.
    "INSERT INTO DelCab (CabinetID, Name, Description, FileType, Del, CreatedDate, CabinetLocked) VALUES"
    " ('000005', 'Archive', 'Old papers', 21, 1, '2024-06-01', 0),"
    " ('000003', 'Home', 'Household papers', 21, 0, '2025-01-05', 0)",
    "INSERT INTO DelDra (DrawerID, CabinetID, Name, Description, FileType, Del, CreatedDate, DrawerLocked) VALUES"
    " ('000005', '000005', 'Old', NULL, 22, 1, '2024-06-01', 0),"
    " ('000002', '000003', 'Bills', 'Utility bills', 22, 0, '2025-01-05', 0)",
    "INSERT INTO DelFol (FolderID, DrawerID, Name, Description, FileType, Del, CreatedDate, FolderLocked) VALUES"
    " ('000005', '000005', '1999', NULL, 23, 1, '2024-06-01', 0),"
    " ('000002', '000002', 'Electricity', 'Power bills', 23, 0, '2025-01-05', 0)",
    "INSERT INTO DelDoc (DocumentID, FolderID, Name, Description, DocDate, DocAmt, DocRef, FileName, FileType,"
    " FileSize, Del, DocumentLocked) VALUES"
    " ('00000004', '000002', 'Old Invoice', 'Electricity, 2024', '2024-12-31', 70, 'E-1231', '00000004.tif', 1, 0, 1, 0)",
    "UPDATE SelectedKey SET SelectedKey='000002F'",
};

// A page that looks like a scanned letter, so thumbnails show something recognisable.
QImage Page(const QString &title, const QColor &accent)
{
    QImage page(425, 550, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.fillRect(0, 0, page.width(), 70, accent);
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(20, 0, 400, 70), Qt::AlignVCenter, title);
    painter.setPen(QColor(120, 120, 120));
    // Grey strokes stand in for lines of text. The remainder varies their length without random
    // numbers, so the page is the same on each run: at y 110, 4070 % 340 is 330 and the stroke
    // ends at x 390; at y 134 it ends at 258. The end never passes 399, inside the 425 pixel page.
    for (int y = 110; y < 500; y += 24)
        painter.drawLine(30, y, 30 + (y * 37) % 340 + 30, y);
    return page;
}

// Replaces an existing file. Opened without the Text flag, so line ends are not translated and the
// size on disk is that of the content.
bool WriteText(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
}

// Expects the folder and a VOBIX.db with its tables to be there already, and no earlier sample
// rows in it.
QString BuildSampleFiling(const QString &dataFolder, const QString &key)
{
    const QDir data(dataFolder);
    // Each name here also stands as a FileName in kStatements; change both together.
    const struct {
        const char *file;
        const char *title;
        QColor accent;
    } images[] = {{"00000001.tif", "Invoice March", QColor(24, 58, 110)},
                  {"00000003.jpg", "Invoice April", QColor(0, 110, 60)},
                  {"00000004.tif", "Invoice 2024", QColor(120, 40, 40)},
                  {"z1.tif", "Scan 1", QColor(90, 90, 90)},
                  {"z2.jpg", "Scan 2", QColor(90, 90, 90)}};
    for (const auto &image : images) {
        // No format is set, so the writer takes it from the file name's suffix, .tif or .jpg.
        QImageWriter writer(data.filePath(QString::fromLatin1(image.file)));
        writer.setCompression(1);  // keeps the sample TIFFs small
        if (!writer.write(Page(QString::fromLatin1(image.title), image.accent)))
            return QStringLiteral("cannot write %1").arg(QString::fromLatin1(image.file));
    }
    if (!WriteText(data.filePath(QStringLiteral("00000002.doc")), "Supply contract\n") ||
        !WriteText(data.filePath(QStringLiteral("00000005.pdf")), "%PDF-1.4\n% proposal\n"))
        return QStringLiteral("cannot write the sample documents");

    sqlite3 *db = nullptr;
    // Opened without the create flag, so a missing database is an error instead of a new empty
    // file.
    if (sqlite3_open_v2(data.filePath(QStringLiteral("VOBIX.db")).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        return QStringLiteral("cannot open the database");
    }
    const QByteArray keyBytes = key.toUtf8();
    QString error;
    // The key must be set before the first statement. SQLCipher does not test it here; a wrong key
    // shows only when a statement reads the file.
    if (sqlite3_key(db, keyBytes.constData(), keyBytes.size()) != SQLITE_OK)
        error = QStringLiteral("cannot key the database");
    // The password goes into the SQL text as it is, so it must not contain a single quote. An
    // UPDATE that matches no row still succeeds, so the row with IdxFld 2 has to come from the
    // schema.
    const QByteArray password = QByteArray("UPDATE ScannerSetting SET VobixPassword='") + kSamplePassword +
                                "' WHERE IdxFld=2";
    std::vector<const char *> statements(std::begin(kStatements), std::end(kStatements));
    // The list holds bare pointers, so the password array has to outlive the loop below.
    statements.push_back(password.constData());
    for (const char *statement : statements) {
        if (!error.isEmpty())
            break;
        char *message = nullptr;
        if (sqlite3_exec(db, statement, nullptr, nullptr, &message) != SQLITE_OK)
            error = QString::fromUtf8(message);
        // The message belongs to SQLite's allocator; freeing null is harmless, so success needs no
        // separate case.
        sqlite3_free(message);
    }
    // Record the real file sizes, as the program does when it stores a file.
    for (const char *table : {"Document", "OnHold"}) {
        if (!error.isEmpty())
            break;
        sqlite3_stmt *rows = nullptr;
        // Using rowid lets the same query and update serve both tables, whatever their ID columns
        // are called.
        const QByteArray select = QByteArray("SELECT rowid, FileName FROM ") + table;
        if (sqlite3_prepare_v2(db, select.constData(), -1, &rows, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(db));
            break;
        }
        while (error.isEmpty() && sqlite3_step(rows) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows, 1)));
            // QFileInfo gives size 0 for a file that does not exist, so a misspelt name would go
            // unreported. For 00000002.doc the 16 bytes written above replace the 0.
            const QByteArray update = QByteArray("UPDATE ") + table + " SET FileSize=" +
                                      QByteArray::number(QFileInfo(data.filePath(name)).size()) +
                                      " WHERE rowid=" + QByteArray::number(sqlite3_column_int64(rows, 0));
            if (sqlite3_exec(db, update.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        // Finalized before the close, because sqlite3_close refuses a connection that still has
        // open statements.
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return error;
}
