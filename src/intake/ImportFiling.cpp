#include "ImportFiling.h"

#include "core/DataFiles.h"
#include "core/Database.h"
#include "core/NodeKeys.h"
#include "core/Documents.h"
#include "core/Identifiers.h"
#include "core/Lookups.h"
#include "core/ReportedError.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Transaction.h"

#include <QDate>
#include <QElapsedTimer>

#include <memory>
#include <optional>
#include <thread>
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
// A document filed in the open transaction, its copy removed again unless kept.
struct FiledDocument {
    QString documentId;
    QString name;
    std::unique_ptr<DataFileCopy> copy;
};

// Files one source inside the open transaction: on any failure only its copy is removed.
// Its one write is a single INSERT, which SQLite undoes by itself when it fails, so the
// batch's earlier rows stay as they were (a savepoint a file cost a third of the import).
FiledDocument FileInTransaction(const QString &sourcePath, const QString &name, const QString &folderId,
                                const QDate &today,
                                const std::function<QString(const QString &)> &newDocumentId = GetNewDocumentID)
{
    FiledDocument document;
    document.name = name;
    const QString extension = StoredExtension(name);
    document.documentId = newDocumentId(extension);
    const QString fileName = document.documentId + extension;
    document.copy = std::make_unique<DataFileCopy>(sourcePath, fileName);
    DocumentProperties properties;
    properties.name = name;
    properties.created = today;
    InsertDocumentRow(document.documentId, folderId, properties, fileName, FileKindOf(name), document.copy->Size());
    return document;
}

using FiledHandler = std::function<void(const QString &documentId, const QString &name)>;

// The open transaction of an import run and the documents filed in it. Their copies are
// kept, and they count and get their nodes, only once the commit that holds their rows has
// succeeded; a batch that is not committed takes its rows and its copies with it.
class ImportBatch {
public:
    ImportBatch(const ImportBatching &limits, const FiledHandler &filed, ImportRun &run)
        : limits_(limits), filed_(filed), run_(run)
    {
    }
    ~ImportBatch() { Drop(); }
    ImportBatch(const ImportBatch &) = delete;
    ImportBatch &operator=(const ImportBatch &) = delete;

    // True when this opened a new transaction, false when one was open already.
    bool Open()
    {
        if (transaction_)
            return false;
        // Between two batches, now and then, a moment for the other programs that wait to
        // write: they ask again every millisecond, and one gets its turn before the next
        // batch begins. Without it a long import kept them out to its end.
        if (!turnClock_.isValid()) {
            turnClock_.start();
        } else if (turnClock_.elapsed() >= limits_.turn.count()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            turnClock_.restart();
        }
        transaction_.emplace(gcnDB);
        clock_.start();
        // Asked once a batch: reading the clock's date for each file showed in the profile.
        today_ = QDate::currentDate();
        return true;
    }

    const QDate &Today() const { return today_; }

    void Add(FiledDocument document) { documents_.push_back(std::move(document)); }

    bool Due() const
    {
        return qsizetype(documents_.size()) >= limits_.files || clock_.elapsed() >= limits_.time.count();
    }

    void Commit()
    {
        if (!transaction_)
            return;
        transaction_->Commit();
        transaction_.reset();
        const std::vector<FiledDocument> committed = std::move(documents_);
        documents_.clear();
        for (const FiledDocument &document : committed)
            document.copy->Keep();
        for (const FiledDocument &document : committed) {
            ++run_.imported;
            run_.lastDocumentId = document.documentId;
            if (filed_)
                filed_(document.documentId, document.name);
        }
    }

    // After a failure of one file: what the batch filed before it stays filed, unless the
    // commit fails too (or the failure took the transaction with it).
    void CommitAfterFailure()
    {
        try {
            Commit();
        } catch (const DbError &) {
            Drop();
        }
    }

    // Rolls back first, then removes the copies, so no committed row ever lacks its file.
    void Drop()
    {
        transaction_.reset();
        documents_.clear();
    }

private:
    const ImportBatching &limits_;
    const FiledHandler &filed_;
    ImportRun &run_;
    std::vector<FiledDocument> documents_;
    std::optional<Transaction> transaction_;
    QElapsedTimer clock_;
    // Since the run's last pause for the other programs.
    QElapsedTimer turnClock_;
    QDate today_;
};
}

QString ImportFile(const QString &sourcePath, const QString &name, const QString &folderId)
{
    Transaction transaction(gcnDB);
    FiledDocument document = FileInTransaction(sourcePath, name, folderId, QDate::currentDate());
    transaction.Commit();
    document.copy->Keep();
    return document.documentId;
}

void ImportRules::ReportImportFailure(const DbError &error)
{
    ReportError(error.number, QStringLiteral("Failed to import the files."));
}

ImportRun ImportFiles(const QString &folder, const QStringList &names, const QString &folderKey,
                      const FiledHandler &filed, const ImportBatching &batching, const ImportRules &rules)
{
    ImportRun run;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString folderId = NodeKey::Id(folderKey);
    ImportBatch batch(batching, filed, run);
    try {
        for (const QString &name : names) {
            // The duplicate check inside the transaction sees the batch's own new names.
            if (batch.Open() && rules.targetRefusal) {
                // Checked where no other program can change the folder before the commit.
                if (const QString refusal = rules.targetRefusal(folderId); !refusal.isEmpty()) {
                    batch.Drop();
                    MsgBox(refusal, MsgIcon::Information);
                    run.stopped = true;
                    return run;
                }
            }
            if (const QString refusal = rules.refusal(name, folderKey); !refusal.isEmpty()) {
                batch.Commit();
                MsgBox(refusal, MsgIcon::Information);
                ++run.refused;
                continue;
            }
            batch.Add(FileInTransaction(prefix + name, name, folderId, batch.Today(), rules.newDocumentId));
            if (batch.Due())
                batch.Commit();
        }
        batch.Commit();
    } catch (const ReportedError &) {
        // No number: the user has been told once; the run ends as after any other failure.
        batch.CommitAfterFailure();
        run.stopped = true;
    } catch (const DbError &error) {
        batch.CommitAfterFailure();
        rules.reportFailure(error);
        run.stopped = true;
    }
    return run;
}

QString ImportSummary(const ImportRun &run)
{
    if (run.stopped || run.imported == 0)
        return QString();
    return run.refused == 0 ? QStringLiteral("Successfully imported selected files.")
                            : QStringLiteral("Successfully imported some of the selected files.");
}
