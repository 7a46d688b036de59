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
#include "platform/TreeControl.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QSet>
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

// The text's lines. Lines end at a carriage return, a line feed or both, so files from any
// system read alike; the end of the last line may be missing.
QList<QByteArrayView> SplitLines(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n')
            continue;
        lines << text.sliced(start, at - start);
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    if (start < text.size())
        lines << text.sliced(start);
    return lines;
}

// The whole file in one buffer. A buffer for each line of the bound's size, shrunk to the
// line, would take and give back a megabyte of address space a line, which the system
// pays for with every other thread of the program.
QByteArray ReadWholeTemplate(QFile &file)
{
    // The file may have grown since it was checked, so the bound holds for the reading too.
    QByteArray content = file.read(kMaxTemplateBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw DbError(ErrorNumber::FileIo, file.errorString());
    if (content.size() > kMaxTemplateBytes)
        throw TooLargeForATemplate();
    return content;
}

QStringList ReadTemplateLines(const QString &path)
{
    RefuseWhatIsNoTemplate(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(ErrorNumber::FileNotFound, file.errorString());
    const QByteArray content = ReadWholeTemplate(file);
    const QList<QByteArrayView> rawLines = SplitLines(content);
    if (rawLines.isEmpty())
        throw DbError(ErrorNumber::FileIo, QStringLiteral("Input past end of file"));
    // UTF-8 with or without its byte-order mark; a file that is no UTF-8 was written in
    // the Windows code page. The whole file decides, as one line alone could pass for either.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringList lines;
    lines.reserve(rawLines.size());
    for (const QByteArrayView raw : rawLines)
        lines << utf8.decode(raw);
    if (utf8.hasError()) {
        QStringDecoder windows("windows-1252");
        lines.clear();
        for (const QByteArrayView raw : rawLines)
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

// An item the load created, for its node.
struct CreatedItem {
    const ContainerLevel *level;
    QString name;
    QString id;
    QString parentId;
};

// The created items' nodes, parents before children, once their rows are committed. New
// cabinets join the shown tree together, with everything below them.
void AddCreatedNodes(const std::vector<CreatedItem> &created, TreeControl &browseTree, const PictureList &treePictures)
{
    // One icon a level, which every node of it shares.
    const QIcon icons[] = {Picture(treePictures, kCabinet.picture), Picture(treePictures, kDrawer.picture),
                           Picture(treePictures, kFolder.picture)};
    const TreeControl::BulkFill fill(browseTree);
    for (const CreatedItem &item : created)
        AddTreeNode(item.name, item.id, item.parentId, item.level->kind, icons[item.level->picture - 1], &browseTree,
                    false);
}

// Where the loader stands in the hierarchy while it reads the file, and what it created.
class TemplateLoad {
public:
    // Room for as many items as the file has lines, so that a large file's items are not
    // copied again and again as they grow.
    explicit TemplateLoad(qsizetype lines)
    {
        liveItems_.reserve(lines);
        created_.reserve(std::size_t(lines));
    }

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

    // The items created, parents before children; the load is over.
    std::vector<CreatedItem> TakeCreated() { return std::move(created_); }

private:
    // A live item as a look-up finds it: its level, its parent and its name as the database
    // compares names.
    struct ItemName {
        const ContainerLevel *level;
        QString parentId;
        QString nameKey;
        friend bool operator==(const ItemName &, const ItemName &) = default;
        friend size_t qHash(const ItemName &item, size_t seed)
        {
            return qHashMulti(seed, item.level, item.parentId, item.nameKey);
        }
    };

    // Each level's live items are read in one statement at its first line: a look-up a line,
    // or a parent, would parse and run a statement each time. The load holds the write lock,
    // so only its own inserts change them meanwhile.
    void ReadLiveItemsOnce(const ContainerLevel &level)
    {
        if (levelsRead_.contains(&level))
            return;
        levelsRead_.insert(&level);
        // The first of a name under a parent, as a look-up would find it.
        for (NamedContainer &item : LiveContainers(level.containerKind))
            if (ItemName name{&level, std::move(item.parentId), NameKey(item.name)}; !liveItems_.contains(name))
                liveItems_.insert(std::move(name), std::move(item.id));
    }

    QString Ensure(const ContainerLevel &level, const TemplateEntry &entry, const QString &parentId)
    {
        ReadLiveItemsOnce(level);
        ItemName name{&level, parentId, NameKey(entry.name)};
        if (const auto existing = liveItems_.constFind(name); existing != liveItems_.constEnd())
            return *existing;
        const QString id =
            InsertContainerRow(level.containerKind, parentId, {entry.name, entry.description, today_, false});
        liveItems_.insert(std::move(name), id);
        created_.push_back({&level, entry.name, id, parentId});
        return id;
    }

    // Read once: the clock's date costs a look at the time zone each time.
    const QDate today_ = QDate::currentDate();
    QString cabinetId_;
    QString drawerId_;
    QSet<const ContainerLevel *> levelsRead_;
    QHash<ItemName, QString> liveItems_;  // to the item's ID
    std::vector<CreatedItem> created_;
};

// Every line in one write transaction: a commit of its own for each line would wait for
// the disk each time, minutes for a large template. A refused statement ends the load, and
// what the lines before it created is committed and joins the tree all the same.
void StoreLines(const QStringList &lines, TreeControl &browseTree, const PictureList &treePictures)
{
    const WaitCursor hourglass;
    std::vector<CreatedItem> created;
    std::optional<DbError> refused;
    {
        TemplateLoad load(lines.size());
        Transaction transaction(gcnDB);
        try {
            for (const QString &line : lines)
                load.Process(ParseLine(line));
        } catch (const DbError &error) {
            refused = error;
        }
        transaction.Commit();
        created = load.TakeCreated();
    }  // the look-ups' table is given back before the nodes take their room
    AddCreatedNodes(created, browseTree, treePictures);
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
