/*
 * Answers small questions about the filing tables and settings, and fills and drives the combo
 * boxes that choose a cabinet, drawer or folder. The key lookups share one pattern: the letters at
 * the end of a key pick the table, and its ID part goes into the statement as a value. The combo
 * functions carry an ID through the item data as a number, so ComboIdOf and IdOfComboId must stay
 * exact inverses. Apart from the scanner name, which goes into a shared global, results are
 * returned or handed straight to the controls.
 */
#include "Lookups.h"

#include "Database.h"
#include "NodeKeys.h"
#include "Globals.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>


// The last character alone picks the table, so a key ending in "R", the form IsDeletedItem takes,
// yields an empty string. The statements have no Del condition, which is why deleted rows answer
// too.
QString GetParentID(const QString &key)
{
    const QString id = SqlValue(NodeKey::Id(key), SqlKind::Text);
    QString sql;
    if (key.endsWith(u'D'))
        sql = QStringLiteral("select CabinetID from Drawer where DrawerID=") + id;
    else if (key.endsWith(u'F'))
        sql = QStringLiteral("select DrawerID from Folder where FolderID=") + id;
    else if (key.endsWith(u'O'))
        sql = QStringLiteral("select FolderID from Document where DocumentID=") + id;
    else
        return QString();
    return FirstValue(sql);
}

bool NameExists(const QString &name, const QString &parentKey)
{
    const QString suffix = NodeKey::Suffix(parentKey);
    const char *table = suffix == u"C" ? "Drawer" : suffix == u"D" ? "Folder" : suffix == u"F" ? "Document" : nullptr;
    const char *parent = suffix == u"C" ? "CabinetID" : suffix == u"D" ? "DrawerID" : "FolderID";
    // For an unknown suffix the parent column above falls back to FolderID, but this return comes
    // before it is used. Only the fixed names chosen here are pasted into the statement; the ID
    // and name are bound.
    if (!table)
        return false;
    // Prepared once: an import asks for every file.
    return !gcnDB
                .RunPrepared(QStringLiteral("Select 1 from %1 WHERE %2=? AND Name=? AND Del=0 LIMIT 1")
                                 .arg(QLatin1String(table), QLatin1String(parent)),
                             {SqlBound(NodeKey::Id(parentKey), SqlKind::Text), SqlBound(name, SqlKind::Text)})
                .isNull();
}

// An empty name passes, since only forbidden characters are looked for.
bool IsValidName(const QString &name)
{
    for (const QChar forbidden : QStringLiteral("\\/:*?\"<>|~"))
        if (name.contains(forbidden))
            return false;
    return true;
}

bool IsReservedCabinetName(const QString &name)
{
    const QString upper = name.toUpper();
    return upper == u"ONHOLD" || upper == u"RECYCLE";
}

bool IsDeletedItem(const QString &key)
{
    const QString id = SqlValue(NodeKey::Id(key), SqlKind::Text);
    const QString suffix = NodeKey::Suffix(key);
    QString sql;
    if (suffix == u"CR")
        sql = QStringLiteral("Select Name from DelCab WHERE CabinetID=");
    else if (suffix == u"DR")
        sql = QStringLiteral("Select Name from DelDra WHERE DrawerID=");
    else if (suffix == u"FR")
        sql = QStringLiteral("Select Name from DelFol WHERE FolderID=");
    else if (suffix == u"OR")
        sql = QStringLiteral("Select Name from DelDoc WHERE DocumentID=");
    else
        return false;
    // Each statement above ends in "=", so the ID must follow directly. The Del=1 test leaves out
    // rows that are present only as the path to a deleted item.
    return HasRow(sql + id + QStringLiteral(" AND Del=1"));
}

namespace {
// The open-with rows are keyed by three letters. The two four-letter image extensions
// have rows of their last three; any other longer extension has none, so that ".mpeg"
// never reaches the row of ".jpeg".
QString OpenWithRowOf(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    if (extension == u"JPEG" || extension == u"TIFF")
        return extension.right(3);
    // Only the part after the last dot counts: "a.tar.gz" asks for row "GZ", while "page.html" has
    // four letters and gets no row.
    return extension.size() <= 3 ? extension : QString();
}
}

bool IsOpenWithViewer(const QString &fileName)
{
    const QString row = OpenWithRowOf(fileName);
    if (row.isEmpty())
        return false;
    Recordset rst;
    rst.Open(QStringLiteral("SELECT OpenWith FROM FileTypeExtensions WHERE FileType=") + SqlValue(row, SqlKind::Text),
             gcnDB);
    if (rst.Eof())
        return false;
    const QVariant openWith = rst.Field(0);
    // The comparison is exact, case included; a Null rule counts as no rule.
    return !openWith.isNull() && openWith.toString() == u"Vobix";
}

void LoadDeviceName()
{
    Recordset rst;
    rst.Open(QStringLiteral("SELECT DeviceName FROM ScannerSetting WHERE IdxFld=2"), gcnDB);
    // Without a row or with a Null name, gsDeviceName keeps the value it had.
    if (!rst.Eof() && !rst.Field(0).isNull())
        gsDeviceName = rst.Field(0).toString();
}

CaptionSetter CaptionOf(QLabel *label)
{
    // The setter holds the bare label pointer, so it must not be called after the label is
    // destroyed.
    return [label](const QString &caption) { label->setText(caption); };
}

void SetFieldCaptions(const CaptionSetter &first, const CaptionSetter &second)
{
    Recordset rst;
    rst.Open(QStringLiteral("SELECT Field1Caption,Field2Caption FROM ScannerSetting WHERE IdxFld=2"), gcnDB);
    if (rst.Eof())
        return;
    if (!rst.Field(0).isNull())
        first(rst.Field(0).toString() + u':');
    if (!rst.Field(1).isNull())
        second(rst.Field(1).toString() + u':');
}

// For example "000012" becomes "1000012" and is kept as 1000012; IdOfComboId drops the leading 1
// and gets "000012" back. Without that 1 the number would be 12 and the zeros lost.
int ComboIdOf(const QString &id) { return (u'1' + id).toInt(); }

QString IdOfComboId(int comboId) { return QString::number(comboId).mid(1); }

void FillCombo(QComboBox *combo, ComboLevel level, const QString &parentId)
{
    QString sql = QStringLiteral("Select Name");
    bool hasCondition = false;
    switch (level) {
    case ComboLevel::Cabinets:
        sql += QStringLiteral(",CabinetID From Cabinet Where (CabinetID Not In ('000001','000002'))");
        hasCondition = true;
        break;
    case ComboLevel::Drawers:
        sql += QStringLiteral(",DrawerID From Drawer");
        break;
    case ComboLevel::Folders:
        sql += QStringLiteral(",FolderID From Folder");
        break;
    }
    // Cabinets have no parent, so a parentId given with that level is ignored; a blank one lists
    // the whole level.
    if (!parentId.trimmed().isEmpty() && level != ComboLevel::Cabinets) {
        sql += (level == ComboLevel::Drawers ? QStringLiteral(" where (CabinetID=") : QStringLiteral(" where (DrawerID=")) +
               SqlValue(parentId, SqlKind::Text) + u')';
        hasCondition = true;
    }
    // hasCondition records whether a Where is already there. Drawers without a parent get " WHERE
    // (Del=0)", drawers of a cabinet get " AND (Del=0)" after their cabinet test; a new condition
    // above must set it too.
    sql += hasCondition ? QStringLiteral(" AND (Del=0)") : QStringLiteral(" WHERE (Del=0)");
    sql += QStringLiteral(" Order By Name");
    try {
        Recordset rst;
        rst.Open(sql, gcnDB);
        for (; !rst.Eof(); rst.MoveNext())
            combo->addItem(rst.Field(0).toString(), ComboIdOf(rst.Field(1).toString()));
    } catch (const DbError &) {
        // Entries added before the failure stay in the list.
        MsgBox(QStringLiteral("Failed to load combo box."), MsgIcon::Critical);
    }
}

void SelectAllText(QLineEdit *box) { box->setSelection(0, int(box->text().size())); }

void SelectAllText(QPlainTextEdit *box) { box->selectAll(); }

void FillComboUnchosen(QComboBox *combo, ComboLevel level, const QString &parentId)
{
    FillCombo(combo, level, parentId);
    // A QComboBox that was empty makes its first added entry current, so the choice is cleared
    // after filling, not before.
    combo->setCurrentIndex(-1);
}

void ChooseComboEntry(QComboBox *combo, const QString &text)
{
    if (text.isEmpty())
        return;
    // MatchFixedString compares the whole text without regard to case. When nothing matches, the
    // current choice is left as it was.
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
}
