#pragma once

#include "scanning/ScanFiling.h"

#include <QString>

#include <functional>
#include <optional>

class QTreeWidgetItem;

// What a scan window says when scanning or keeping a scan failed.
inline const QString kScanFailed = QStringLiteral("Failed to scan the document.");

// Filing scanned pages from a scan window: each failure reported with its box, nothing
// left behind (ScanFiling.h); the documents' "Failed to insert the scanned document into
// the system." for a refused row, "Failed to scan the document." for everything else.
// nullopt after a failure, reported already.
std::optional<QString> FileScannedDocumentReported(const std::vector<QImage> &pages, const QString &extension,
                                                   const ImageSaveSettings &settings, const QString &folderId,
                                                   const DocumentProperties &properties);
std::optional<HeldImage> FileHeldImageReported(const std::vector<QImage> &pages, const QString &extension,
                                               const ImageSaveSettings &settings);

// The main window's browse tree and grid after a scan was filed. Without a main window,
// or without the parent's node in its tree, nothing happens.

// Adds the held item's node under the holding folder, selects it and lists it.
void ShowHeldScanNode(int seqNum);

// Adds the new document's node under its folder's node and lists it; a locked document is
// then marked locked and the grid emptied. `beforeListing` runs on the node first.
void ShowScannedDocumentNode(const QString &folderKey, const QString &documentId, const QString &name, bool locked,
                             const std::function<void(QTreeWidgetItem *)> &beforeListing = {});

// Lists the document again where the grid still shows it, so that the grid and the size
// label take the size its file grew to after its first page.
void RelistScannedDocument(const QString &documentId);
