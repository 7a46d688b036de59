#include "TemplateLoader.h"

#include "ContainerRecords.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "core/Lookups.h"
#include "core/Text.h"
#include "core/TreeNodes.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Transaction.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <optional>
#include <vector>

namespace {
// One level of the hierarchy as the loader reads and writes it.
struct ContainerLevel {
    ContainerKind containerKind;
    QString kind;  // the node key's letter
    int picture;
};

const ContainerLevel kCabinet{ContainerKind::Cabinet, QStringLiteral("C"), 1};
const ContainerLevel kDrawer{ContainerKind::Drawer, QStringLiteral("D"), 2};
const ContainerLevel kFolder{ContainerKind::Folder, QStringLiteral("F"), 3};

struct TemplateEntry {
    const ContainerLevel *level = nullptr;  // nullptr: a line to ignore
    QString name;                           // trimmed
    QString description;                    // as it stands after the first colon
};

// The line is classified as it stands, so a line that starts with a blank is ignored.
TemplateEntry ParseLine(const QString &line)
{
    const QString prefix = line.left(2).toUpper();
    TemplateEntry entry;
    if (prefix == u"C:")
        entry.level = &kCabinet;
    else if (prefix == u"D:")
        entry.level = &kDrawer;
    else if (prefix == u"F:")
        entry.level = &kFolder;
    else
        return entry;
    const QString rest = line.mid(2);
    const qsizetype colon = rest.indexOf(u':');
    entry.name = TrimSpaces(colon < 0 ? rest : rest.left(colon));
    if (colon >= 0)
        entry.description = rest.mid(colon + 1);
    return entry;
}

// A template lists a structure of containers, a short line each: even a large office's
// whole structure stays far below this. The bound keeps a wrong choice (a disk image, a
// video) from being read into memory.
constexpr qint64 kMaxTemplateBytes = 1024 * 1024;

// A file that cannot be a template: the load is refused with its own reason.
struct TemplateRefused {
    QString reason;
};

TemplateRefused TooLargeForATemplate()
{
    return {QStringLiteral("This file is too large to be a template: a template holds at most 1 MB.")};
}

// Checked before the file is opened: opening a pipe would wait for a writer, and reading a
// device such as /dev/zero would never end.
void RefuseWhatIsNoTemplate(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;  // opening it fails as for any unreadable file
    if (!info.isFile())
        throw TemplateRefused{QStringLiteral("This is not a file and cannot be loaded as a template.")};
    if (info.size() > kMaxTemplateBytes)
        throw TooLargeForATemplate();
}

// The file's lines as bytes, read one at a time. Lines end at a carriage return, a line
// feed or both, so files from any system read alike.
QList<QByteArray> ReadRawLines(QFile &file)
{
    QList<QByteArray> lines;
    qint64 total = 0;
    while (!file.atEnd()) {
        // The file may have grown since it was checked, so the bound holds for the reading too.
        QByteArray chunk = file.readLine(kMaxTemplateBytes - total + 2);
        if (file.error() != QFileDevice::NoError)
            throw DbError(ErrorNumber::FileIo, file.errorString());
        total += chunk.size();
        if (total > kMaxTemplateBytes)
            throw TooLargeForATemplate();
        if (chunk.endsWith('\n'))
            chunk.chop(1);
        if (chunk.endsWith('\r'))
            chunk.chop(1);
        lines += chunk.split('\r');
    }
    return lines;
}

QStringList ReadTemplateLines(const QString &path)
{
    RefuseWhatIsNoTemplate(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(ErrorNumber::FileNotFound, file.errorString());
    const QList<QByteArray> rawLines = ReadRawLines(file);
    if (rawLines.isEmpty())
        throw DbError(ErrorNumber::FileIo, QStringLiteral("Input past end of file"));
    // UTF-8 with or without its byte-order mark; a file that is no UTF-8 was written in
    // the Windows code page. The whole file decides, as one line alone could pass for either.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringList lines;
    for (const QByteArray &raw : rawLines)
        lines << utf8.decode(raw);
    if (utf8.hasError()) {
        QStringDecoder windows("windows-1252");
        lines.clear();
        for (const QByteArray &raw : rawLines)
            lines << windows.decode(raw);
    }
    if (lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    return lines;
}

// A name as the database compares it (the name columns' NOCASE): the case of ASCII letters
// aside, and no other.
QString NameKey(const QString &name)
{
    QString key = name;
    for (QChar &character : key)
        if (character >= u'A' && character <= u'Z')
            character = QChar(character.unicode() + (u'a' - u'A'));
    return key;
}

// Where the loader stands in the hierarchy while it reads the file, and what it created.
class TemplateLoad {
public:
    void Process(const TemplateEntry &entry)
    {
        if (!entry.level)
            return;
        // Drawer and folder lines below a cabinet line belong to that cabinet only, and
        // folder lines below a drawer line to that drawer: after a cabinet or drawer line
        // that names nothing to use (no name, a reserved name) they have no parent and
        // are skipped, rather than landing in the container named before.
        if (entry.level == &kCabinet) {
            drawerId_.clear();
            cabinetId_ = entry.name.isEmpty() || IsReservedCabinetName(entry.name) ? QString()
                                                                                 : Ensure(kCabinet, entry, QString());
        } else if (entry.level == &kDrawer) {
            drawerId_ = entry.name.isEmpty() || cabinetId_.isEmpty() ? QString() : Ensure(kDrawer, entry, cabinetId_);
        } else if (!entry.name.isEmpty() && !drawerId_.isEmpty()) {
            Ensure(kFolder, entry, drawerId_);
        }
    }

    // The created items' nodes, parents before children, once their rows are committed.
    void AddCreatedNodes(TreeControl &browseTree, const PictureList &treePictures) const
    {
        for (const CreatedItem &item : created_)
            AddTreeNode(item.name, item.id, item.parentId, item.level->kind, Picture(treePictures, item.level->picture),
                        &browseTree, false);
    }

private:
    struct CreatedItem {
        const ContainerLevel *level;
        QString name;
        QString id;
        QString parentId;
    };

    // The live items under a parent by their names, read once per parent: a look-up a line
    // would scan the parent's items for each of them. The load holds the write lock, so
    // only its own inserts change them meanwhile.
    using ItemsByName = QHash<QString, QString>;
    ItemsByName &LiveItemsUnder(const ContainerLevel &level, const QString &parentId)
    {
        const QString parentKey = level.kind + parentId;
        auto items = liveItems_.find(parentKey);
        if (items == liveItems_.end()) {
            items = liveItems_.insert(parentKey, {});
            // The first of a name, as a look-up would find it.
            for (const NamedContainer &item : LiveContainers(level.containerKind, parentId))
                if (const QString key = NameKey(item.name); !items->contains(key))
                    items->insert(key, item.id);
        }
        return *items;
    }

    QString Ensure(const ContainerLevel &level, const TemplateEntry &entry, const QString &parentId)
    {
        ItemsByName &items = LiveItemsUnder(level, parentId);
        const QString key = NameKey(entry.name);
        if (const auto existing = items.constFind(key); existing != items.constEnd())
            return *existing;
        const QString id =
            InsertContainerRow(level.containerKind, parentId, {entry.name, entry.description, today_, false});
        items.insert(key, id);
        created_.push_back({&level, entry.name, id, parentId});
        return id;
    }

    // Read once: the clock's date costs a look at the time zone each time.
    const QDate today_ = QDate::currentDate();
    QString cabinetId_;
    QString drawerId_;
    QHash<QString, ItemsByName> liveItems_;  // by kind letter and parent ID
    std::vector<CreatedItem> created_;
};

// Every line in one write transaction: a commit of its own for each line would wait for
// the disk each time, minutes for a large template. A refused statement ends the load, and
// what the lines before it created is committed and joins the tree all the same.
void StoreLines(const QStringList &lines, TreeControl &browseTree, const PictureList &treePictures)
{
    const WaitCursor hourglass;
    TemplateLoad load;
    Transaction transaction(gcnDB);
    std::optional<DbError> refused;
    try {
        for (const QString &line : lines)
            load.Process(ParseLine(line));
    } catch (const DbError &error) {
        refused = error;
    }
    transaction.Commit();
    load.AddCreatedNodes(browseTree, treePictures);
    if (refused)
        throw *refused;
}
}

void LoadTemplate(const QString &path, TreeControl &browseTree, const PictureList &treePictures)
{
    try {
        StoreLines(ReadTemplateLines(path), browseTree, treePictures);
    } catch (const TemplateRefused &refused) {
        MsgBox(refused.reason, MsgIcon::Critical);
    } catch (const DbError &) {
        MsgBox(QStringLiteral("Failed to load the template."), MsgIcon::Critical);
    }
}
