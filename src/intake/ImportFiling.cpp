#include "ImportFiling.h"

#include "core/datafolder/DataFiles.h"
#include "core/datafolder/IncomingDataFile.h"
#include "core/Database.h"
#include "core/NodeKeys.h"
#include "core/Documents.h"
#include "core/Identifiers.h"
#include "core/Lookups.h"
#include "core/Text.h"
#include "core/ReportedError.h"
#include "platform/DbError.h"
#include "platform/FileNameBytes.h"
#include "platform/MsgBox.h"
#include "platform/WriteLockWait.h"
#include "platform/Transaction.h"

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentMap>

#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {
// The text after the last ".", or nothing when there is no ".".
QString Extension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}
}

int FileKindOf(const QString &name)
{
    const QString kind = (name.contains(u'.') ? Extension(name) : name).toUpper();
    for (const char *image : {"TIF", "TIFF", "BMP", "ICO", "GIF", "JPG"})
        if (kind == QLatin1String(image))
            return FileKind::Image;
    if (kind == u"DOC")
        return 2;
    if (kind == u"XLS")
        return 3;
    if (kind == u"HTM" || kind == u"HTML")
        return FileKind::WebPage;
    return 5;
}

QString StoredExtension(const QString &name)
{
    if (!name.contains(u'.'))
        return QString();
    const QString extension = Extension(name);
    return extension.size() <= 4 ? u'.' + extension : QString();
}

QString StoredFileName(const QString &name, const QString &documentId) { return documentId + StoredExtension(name); }

QString ImportRefusal(const QString &name, const QString &folderKey)
{
    if (!IsValidName(name))
        return QStringLiteral("Failed to import file '") + name +
               QStringLiteral("' since it has one of these characters ~ \\ / : * ? \" < > |");
    if (NameExists(name, folderKey))
        return QStringLiteral("Failed to import file '") + name + QStringLiteral("' since it causes a duplicate entry.");
    return QString();
}

namespace {
// A file's document as an import files it.
struct ImportedDocument {
    QString extension;
    DocumentProperties properties;
    int kind = 0;
};

// The name as the row keeps it, without blanks at its ends, decides the stored name and
// the kind: "report.pdf " is stored as a ".pdf" like the "report.pdf" its row names.
ImportedDocument ImportedDocumentOf(const QString &fileName, const QDate &day)
{
    ImportedDocument document;
    document.properties.name = TrimSpaces(fileName);
    document.properties.created = day;
    document.extension = StoredExtension(document.properties.name);
    document.kind = FileKindOf(document.properties.name);
    return document;
}

// A source file copied into the data folder, waiting for its batch's transaction.
struct PendingFile {
    QString name;
    std::unique_ptr<IncomingDataFile> file;
    QString documentId;
};

// Inside the open transaction: the number, the file's final name and the Document row.
// Its one write is a single INSERT, which SQLite undoes by itself when it fails, so the
// batch's earlier rows stay as they were without a savepoint: one a file would have
// SQLCipher encrypt every page it saves in the journal, a third of the import's time.
void FileInTransaction(PendingFile &pending, Transaction &transaction, const QString &folderId,
                       const QDate &today)
{
    const ImportedDocument document = ImportedDocumentOf(pending.name, today);
    pending.documentId = InsertNewDocument(*pending.file, transaction, document.extension, folderId,
                                           document.properties, document.kind);
}

using FiledHandler = std::function<void(const QString &documentId, const QString &name)>;

// The files of an import run copied in and not yet filed. The copies are made outside any
// transaction, however long they take; a batch then files them in one short transaction.
// A file counts and gets its node only once the commit that holds its row has succeeded; a
// batch that is not committed takes its rows and its copies with it.
class ImportBatch {
public:
    ImportBatch(const QString &folderKey, const ImportBatching &limits, const ImportRules &rules,
                const FiledHandler &filed, ImportRun &run)
        : folderKey_(folderKey), folderId_(NodeKey::Id(folderKey)), limits_(limits), rules_(rules), filed_(filed),
          run_(run)
    {
    }

    void Add(const QString &name, std::unique_ptr<IncomingDataFile> file)
    {
        if (pending_.empty())
            clock_.start();
        pending_.push_back({name, std::move(file), {}});
    }

    bool Due() const
    {
        return qsizetype(pending_.size()) >= limits_.files || clock_.elapsed() >= limits_.time.count();
    }

    // Files what is pending; false when a failure ended the run (reported by then).
    bool File()
    {
        if (pending_.empty())
            return true;
        TakeTurn();
        std::vector<PendingFile> batch = std::exchange(pending_, {});
        QStringList refusals;
        const BatchOutcome outcome = FileBatch(batch, refusals);
        // Counted and shown only now that the commit holds their rows. A failure here leaves
        // the files: they keep their names whatever happens once their rows are committed.
        if (outcome.committed) {
            for (PendingFile &pending : batch) {
                if (pending.documentId.isEmpty())
                    continue;
                ++run_.imported;
                run_.lastDocumentId = pending.documentId;
                if (filed_)
                    filed_(pending.documentId, pending.name);
            }
        }
        for (const QString &refusal : refusals)
            Refuse(refusal);
        if (!outcome.stop)
            return true;
        outcome.stop();
        run_.stopped = true;
        return false;
    }

    void Refuse(const QString &refusal)
    {
        MsgBox(refusal, MsgIcon::Information);
        ++run_.refused;
    }

private:
    struct BatchOutcome {
        bool committed = false;
        // What ended the run, to be told once no transaction is open; empty when it goes on.
        std::function<void()> stop;
    };

    // The batch in one transaction: the target checked, then each file's name checked and
    // the file filed; at a failure the files before it are committed and the run stops.
    // A pending file whose documentId is set on return is filed.
    BatchOutcome FileBatch(std::vector<PendingFile> &batch, QStringList &refusals)
    {
        BatchOutcome outcome;
        // Rolled back: none of the batch is filed.
        const auto noneFiled = [&batch] {
            for (PendingFile &pending : batch)
                pending.documentId.clear();
        };
        try {
            // Durable: the temporaries that record the copies' names go after the commit,
            // which must not be undone by a power cut then.
            Transaction transaction(gcnDB, Transaction::Durability::Durable);
            // Checked where no other program can change the folder before the commit.
            if (rules_.targetRefusal) {
                if (const QString refusal = rules_.targetRefusal(folderId_); !refusal.isEmpty()) {
                    outcome.stop = [refusal] { MsgBox(refusal, MsgIcon::Information); };
                    return outcome;
                }
            }
            const QDate today = QDate::currentDate();
            for (PendingFile &pending : batch) {
                // Inside the transaction the check sees the batch's own new names.
                if (const QString refusal = rules_.refusal(pending.name, folderKey_); !refusal.isEmpty()) {
                    refusals << refusal;
                    continue;
                }
                try {
                    FileInTransaction(pending, transaction, folderId_, today);
                } catch (const NoNewNumber &failure) {
                    pending.documentId.clear();
                    outcome.stop = [this, failure] { rules_.reportNoNumber(failure); };
                    break;
                } catch (const DbError &failure) {
                    pending.documentId.clear();
                    outcome.stop = [this, failure] { rules_.reportFailure(failure); };
                    break;
                }
            }
            transaction.Commit();
            outcome.committed = true;
        } catch (const DbError &failure) {
            noneFiled();
            outcome.stop = [this, failure] { rules_.reportFailure(failure); };
        } catch (const WriteWaitCancelled &) {
            // The user stopped the run while it waited to begin the batch: the batches before
            // it stay filed, and there is nothing to tell.
            noneFiled();
            outcome.stop = [] {};
        }
        return outcome;
    }

    // Between two batches, now and then, a moment for the other programs that wait to
    // write: they ask again every millisecond, and one gets its turn before the next batch
    // begins, rather than waiting out a long import to its end.
    void TakeTurn()
    {
        if (!turnClock_.isValid()) {
            turnClock_.start();
        } else if (turnClock_.elapsed() >= limits_.turn.count()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            turnClock_.restart();
        }
    }

    const QString folderKey_;
    const QString folderId_;
    const ImportBatching &limits_;
    const ImportRules &rules_;
    const FiledHandler &filed_;
    ImportRun &run_;
    std::vector<PendingFile> pending_;
    QElapsedTimer clock_;
    // Since the run's last pause for the other programs.
    QElapsedTimer turnClock_;
};
}

QString ImportFile(const QString &sourcePath, const QString &name, const QString &folderId)
{
    const ImportedDocument document = ImportedDocumentOf(name, QDate::currentDate());
    return FileNewDocument(*IncomingDataFile::CopyOf(sourcePath), document.extension, folderId, document.properties,
                           document.kind);
}

void ImportRules::ReportImportFailure(const DbError &error)
{
    ReportError(error.number, QStringLiteral("Failed to import the files."), error.description, MsgIcon::Critical);
}

namespace {
// How many source files are copied in side by side: while the kernel copies one file's
// bytes, the next ones are opened and created.
constexpr qsizetype kBroughtTogether = 32;

// A source file copied into the data folder, or why not.
struct BroughtFile {
    QString name;
    QString path;
    std::unique_ptr<IncomingDataFile> file;
    std::optional<DbError> failure;
};

// The next `kBroughtTogether` files from `first`.
std::vector<BroughtFile> Named(const QString &prefix, const QStringList &names, qsizetype first)
{
    std::vector<BroughtFile> named;
    for (qsizetype i = first; i < names.size() && i < first + kBroughtTogether; ++i)
        named.push_back(BroughtFile{names[i], prefix + names[i], nullptr, std::nullopt});
    return named;
}

// The window repaints and shows the nodes filed so far while the copies run; no user input
// starts a second command meanwhile.
void WaitLettingWindowsPaint(QFuture<void> work)
{
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(work);
    if (!work.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    work.waitForFinished();
}

void CopyIn(BroughtFile &brought)
{
    try {
        brought.file = IncomingDataFile::CopyOf(brought.path);
    } catch (const DbError &error) {
        brought.failure = error;
    }
}

// The run of ImportFiles.
void FileEach(const QString &folder, const QStringList &names, const QString &folderKey, const FiledHandler &filed,
              const ImportBatching &batching, const ImportRules &rules, ImportRun &run)
{
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    ImportBatch batch(folderKey, batching, rules, filed, run);
    for (qsizetype first = 0; first < names.size(); first += kBroughtTogether) {
        std::vector<BroughtFile> brought = Named(prefix, names, first);
        WaitLettingWindowsPaint(QtConcurrent::map(brought, CopyIn));
        // Then in the order of the names; a failure's later copies go again with `brought`.
        for (BroughtFile &file : brought) {
            if (file.failure) {
                // A name the rules refuse is told and passed over as it would be with its copy
                // made: a refused file's copy cannot end the run.
                if (const QString refusal = rules.refusal(ShownFileName(file.name), folderKey); !refusal.isEmpty()) {
                    batch.Refuse(refusal);
                    continue;
                }
                // What was copied before it is filed; then the run ends.
                if (batch.File()) {
                    rules.reportFailure(*file.failure);
                    run.stopped = true;
                }
                return;
            }
            // Names are checked in the batch's transaction, where no other program can take
            // one meanwhile; a refused file's copy goes again. The copy came from the name's
            // bytes; the document takes its name as it is shown.
            batch.Add(ShownFileName(file.name), std::move(file.file));
            if (batch.Due() && !batch.File())
                return;
        }
    }
    batch.File();
}
}

ImportRun ImportFiles(const QString &folder, const QStringList &names, const QString &folderKey,
                      const FiledHandler &filed, const ImportBatching &batching, const ImportRules &rules)
{
    ImportRun run;
    FileEach(folder, names, folderKey, filed, batching, rules, run);
    return run;
}

QString ImportSummary(const ImportRun &run)
{
    if (run.stopped || run.imported == 0)
        return QString();
    return run.refused == 0 ? QStringLiteral("Successfully imported selected files.")
                            : QStringLiteral("Successfully imported some of the selected files.");
}
