/*
 * Steps back and forward through the visited tree nodes, which are kept as rows of KeyHistory
 * ordered by IdxFld. The current position lives in the globals glHistoryIdx and gsHistoryKey:
 * AddKeyHistory moves it to the newest row, and Navigate moves it to a neighbouring one. The
 * target shows the node and carries the two buttons. ClearKeyHistory empties the table but leaves
 * the globals alone.
 */
#include "NavigationHistory.h"

#include "Database.h"
#include "Globals.h"
#include "NodeKeys.h"
#include "Text.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"

namespace {
enum class Direction { Back, Forward };

// Sorting away from the current position makes the first row the nearest neighbour, and a second
// row tells whether another step is possible. With rows 1 to 3 and position 3, back shows 2 and
// stays enabled because row 1 follows; the next back shows 1 and disables the button. With no
// current key the search starts from the newest row going back, or the oldest going forward.
void Navigate(Direction direction, NavigationTarget &target)
{
    const bool back = direction == Direction::Back;
    auto setOwnButton = [&](bool enabled) {
        back ? target.SetBackEnabled(enabled) : target.SetForwardEnabled(enabled);
    };
    try {
        const bool hasCurrent = !TrimSpaces(gsHistoryKey).isEmpty();
        QString sql = QStringLiteral("Select * From KeyHistory");
        if (hasCurrent)
            sql += QStringLiteral(" Where (IdxFld ") + (back ? u'<' : u'>') + QString::number(glHistoryIdx) + u')';
        sql += back ? QStringLiteral(" Order By IdxFld Desc") : QStringLiteral(" Order By IdxFld asc");
        Recordset history;
        history.Open(sql, gcnDB);
        if (history.Eof()) {
            setOwnButton(false);
        } else {
            // Both globals are set before the target is called, so they already name the new
            // position while it shows the node.
            glHistoryIdx = long(history.Field(QStringLiteral("IdxFld")).toLongLong());
            gsHistoryKey = history.Field(QStringLiteral("KeyID")).toString();
            target.ShowHistoryNode(gsHistoryKey);
            history.MoveNext();
            setOwnButton(!history.Eof());
        }
        if (hasCurrent)
            back ? target.SetForwardEnabled(true) : target.SetBackEnabled(true);
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to process the user request."));
    }
}
}

void ClearKeyHistory() { gcnDB.Execute(QStringLiteral("Delete From KeyHistory")); }

void AddKeyHistory(const QString &key, NavigationTarget &target)
{
    try {
        gcnDB.Execute(QStringLiteral("Insert InTo KeyHistory (KeyID) values (") + SqlValue(key, SqlKind::Text) + u')');
        // The highest IdxFld is taken to be the row just inserted, so new rows must be numbered
        // upwards.
        Recordset rst;
        rst.Open(QStringLiteral("Select MAX(IdxFld) From KeyHistory"), gcnDB);
        if (!rst.Eof() && !rst.Field(0).isNull()) {
            glHistoryIdx = long(rst.Field(0).toLongLong());
            gsHistoryKey = key;
        }
        target.SetBackEnabled(true);
    } catch (const DbError &) {
        // A lost history entry is no reason to bother the user.
    }
}

void NavigateBack(NavigationTarget &target) { Navigate(Direction::Back, target); }
void NavigateForward(NavigationTarget &target) { Navigate(Direction::Forward, target); }

void RestoreSelectedNode(NavigationTarget &target)
{
    try {
        Recordset rst;
        rst.Open(QStringLiteral("Select SelectedKey From SelectedKey"), gcnDB);
        if (rst.Eof() || rst.Field(0).isNull())
            return;
        const QString stored = rst.Field(0).toString();
        // The length test comes first, so NodeIsOpen is asked only about keys of at least seven
        // characters; otherwise the recycle bin root is shown.
        const bool usable = stored.size() > 6 && target.NodeIsOpen(stored);
        target.ShowHistoryNode(usable ? stored : NodeKey::kRecycleBinRoot);
        AddKeyHistory(stored, target);
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to retrieve the last selected node."));
    }
}
