#pragma once

#include "core/Identifiers.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class DbError;

// Importing files from disk as new documents, without a window: the rules both import
// windows (Vobix's import dialog and the folder importer) apply.

// The file kind (`FileType`) of a file by its name: the text after the last "." in
// capitals, or the whole name when it has none. TIF, TIFF, BMP, ICO, GIF, JPG 1 (image);
// DOC 2; XLS 3; HTM, HTML 4; anything else 5.
int FileKindOf(const QString &name);

// The name an imported file is stored under in the data folder: the document number
// followed by the source's extension with its dot, in its own case, when that extension
// has at most four characters; otherwise the number alone.
QString StoredFileName(const QString &name, const QString &documentId);
// What StoredFileName puts after the number: ".ext" or nothing.
QString StoredExtension(const QString &name);

// Why a file of that name cannot be imported into the folder of `folderKey`: a character
// a name may not hold, or a live document of the folder with that name. Empty when it can.
// Throws DbError.
QString ImportRefusal(const QString &name, const QString &folderKey);

// Files one source file as a new document of the folder: the file copied into the data
// folder first, then, in one short transaction of its own, the new number, the file's
// stored name (never replacing a file) and the Document row (name, stored name, today's
// date, kind, size). On any failure the transaction is rolled back and only this copy is
// removed. Returns the
// DocumentID; throws DbError (the source gone, a name taken, a refused row), or
// ReportedError when no number could be given.
QString ImportFile(const QString &sourcePath, const QString &name, const QString &folderId);

// What one import run did.
struct ImportRun {
    int imported = 0;
    int refused = 0;
    bool stopped = false;      // a failure or the user's cancel ended it; no summary follows
    QString lastDocumentId;    // the last file filed, empty when none was
};

// How much of a run one transaction files: a batch is filed once this many files have been
// copied in or the copying has gone on this long, so that new documents show as the run
// goes and a kill loses little. The copies are made outside the transaction, which only
// takes the numbers and writes the rows: the other program waits milliseconds for it. Each
// batch waits for its names and its commit to reach the disk, so a batch is not made
// smaller than that wait is worth.
struct ImportBatching {
    int files = 1000;
    std::chrono::milliseconds time{1000};
    // How long a run goes on from batch to batch before it pauses for a moment, so that
    // another program waiting to write gets its turn.
    std::chrono::milliseconds turn{200};
};

// What differs between the two programs that import: Vobix's import dialog takes the
// defaults; the folder importer its own messages, name check and target check.
struct ImportRules {
    // Why a file of that name may not go into the folder; empty when it may.
    std::function<QString(const QString &name, const QString &folderKey)> refusal = ImportRefusal;
    // Checked first in every transaction of the run: why the folder can take no documents
    // now (another program deleted it meanwhile); empty when it can. None by default.
    std::function<QString(const QString &folderId)> targetRefusal;
    // Reports a document number that could not be given, which ends a run: the number's
    // own box, then the run's failure.
    std::function<void(const NoNewNumber &failure)> reportNoNumber = [](const NoNewNumber &failure) {
        ReportNoNewDocumentID();
        ReportImportFailure(failure);
    };
    // Reports any other failure that ends a run.
    std::function<void(const DbError &error)> reportFailure = ReportImportFailure;

    // "Error: n Failed to import the files." and the error's description, with the critical
    // icon.
    static void ReportImportFailure(const DbError &error);
};

// Imports the named files of `folder` into the folder of `folderKey`, in order, filing them
// in batches: each file copied into the data folder, then one BEGIN IMMEDIATE transaction a
// batch that names the files and inserts their rows, with the files on disk before its
// commit and the commit on disk before their temporary names go. A refused name is reported in its own box and counted; the run goes on. Every
// file is filed whatever it holds: a picture too large to show is refused when shown. Any
// other failure undoes that file alone and removes only its copy, commits the files before
// it, is reported ("Error: n Failed to import the files." and the description; a number
// that could not be given by its own message first) and ends the run. A batch whose commit
// fails leaves none of its rows and copies. A target that `rules` refuse at the start of a transaction is reported in
// its own box and ends the run with nothing of that transaction written. No box is shown
// while a transaction is open.
// `filed` runs for each new document once its batch is committed, to show its node.
ImportRun ImportFiles(const QString &folder, const QStringList &names, const QString &folderKey,
                      const std::function<void(const QString &documentId, const QString &name)> &filed,
                      const ImportBatching &batching = {}, const ImportRules &rules = {});

// The summary of a run for the message window; empty when nothing is to be said (nothing
// imported, or the run stopped).
QString ImportSummary(const ImportRun &run);
