/*
 * Brings the outcome of filing a scan to the user: two wrappers turn exceptions into message boxes
 * and an empty optional, and the other functions bring the main window's tree and grid in line
 * with what was stored. Filing comes first, since the node functions need the id or sequence
 * number it returns. Node keys are put together here from that number and a suffix, O for a
 * document and OH for a held item.
 */
#include "ScanNodes.h"

#include "core/DialogServices.h"
#include "core/NodeKeys.h"
#include "core/ReportedError.h"
#include "core/Text.h"
#include "core/TreeNodes.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"
#include "views/MainWindowHub.h"

namespace {
// Why the scan's file could not be written (a full disk) is told under the failure: the user
// can act on it.
void ReportScanWriteError(const ScanWriteError &error)
{
    ReportError(error.number, kScanFailed, error.description, MsgIcon::Critical);
}
}

std::optional<QString> FileScannedDocumentReported(const std::vector<QImage> &pages, const QString &extension,
                                                   const ImageSaveSettings &settings, const QString &folderId,
                                                   const DocumentProperties &properties)
{
    // A ReportedError has had its message where it arose, so it passes silently to the nullopt; a
    // box here would be the second for one failure.
    try {
        return FileScannedDocument(pages, extension, settings, folderId, properties);
    } catch (const ReportedError &) {
    } catch (const ScanWriteError &error) {
        ReportScanWriteError(error);
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to insert the scanned document into the system."));
    }
    return std::nullopt;
}

std::optional<HeldImage> FileHeldImageReported(const std::vector<QImage> &pages, const QString &extension,
                                               const ImageSaveSettings &settings)
{
    try {
        return FileHeldImage(pages, extension, settings);
    } catch (const ReportedError &) {
    } catch (const ScanWriteError &error) {
        ReportScanWriteError(error);
    } catch (const DbError &error) {
        // Uses the same sentence as a failed write, but without the detail text that
        // ReportScanWriteError adds.
        ReportError(error.number, kScanFailed);
    }
    return std::nullopt;
}

void ShowHeldScanNode(int seqNum)
{
    MainWindowHub *main = MainHub();
    if (!main)
        return;
    TreeControl *tree = main->BrowseTree();
    // The holding folder is found by position, as the first child of the cabinet's first child. If
    // any level has no node, the scan stays filed and is just not shown.
    const QTreeWidgetItem *holdingCabinet = tree->Find(QStringLiteral("000001C"));
    const QTreeWidgetItem *holdingDrawer = holdingCabinet ? holdingCabinet->child(0) : nullptr;
    const QTreeWidgetItem *holdingFolder = holdingDrawer ? holdingDrawer->child(0) : nullptr;
    if (!holdingFolder)
        return;
    // Sequence number 7 gives the key 7OH and the caption Unknown7, the name FileHeldImage stored
    // in the row.
    const QString key = QString::number(seqNum) + QStringLiteral("OH");
    QTreeWidgetItem *node = tree->AddNode(TreeControl::KeyOf(holdingFolder), key,
                                          QStringLiteral("Unknown%1").arg(seqNum), main->NodePictures().held);
    if (!node)
        return;
    TreeControl::SetTextColor(node, KindColour::Document);
    tree->SelectNode(key);
    main->TreeViewClick(0, node);
}

void RelistScannedDocument(const QString &documentId)
{
    MainWindowHub *main = MainHub();
    if (!main)
        return;
    const QString key = documentId + u'O';
    const QTreeWidgetItem *node = main->BrowseTree()->Find(key);
    // A node with a lock mark is left out because ShowScannedDocumentNode emptied the grid for it;
    // listing it here would bring the document back into view.
    if (node && main->BrowseTree()->SelectedKey() == key && !TreeControl::HasLockMark(node))
        main->ListInBrowseGrid(QStringLiteral("O"), key);
}

void ShowScannedDocumentNode(const QString &folderKey, const QString &documentId, const QString &name, bool locked,
                             const std::function<void(QTreeWidgetItem *)> &beforeListing)
{
    MainWindowHub *main = MainHub();
    if (!main)
        return;
    QTreeWidgetItem *node = main->BrowseTree()->AddNode(folderKey, documentId + u'O', TrimSpaces(name),
                                                        main->NodePictures().Tree(4), KindColour::Document, false);
    if (!node)
        return;
    if (beforeListing)
        beforeListing(node);
    LetPendingMessagesRun();
    main->TreeViewClick(0, node);
    if (!locked)
        return;
    MarkNodeLocked(node, true, main->NodePictures().TreeLock(4));
    // Replaces the listing the click has just made, so the locked document does not stay in the
    // grid.
    main->ListInBrowseGrid(QStringLiteral("O"), NodeKey::kNoItem);
}
