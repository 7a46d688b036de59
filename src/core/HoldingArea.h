#pragma once

#include <QString>

class TreeControl;

// Deletes one held item for good: its OnHold row in a durable transaction that its held
// file goes with (DataFileRemoval), then its node in the browse tree, selecting the holding
// folder, and reports "Successfully deleted the document.". A held item whose row has
// already gone loses its node the same way. A FileName that names no plain data file is
// left alone; a held file that is there but cannot be removed keeps the row. A failure shows "Error: n Failed to process the user
// request.", keeps row, file and node, and returns false.
bool DeleteOnHoldDocument(const QString &key, TreeControl &browseTree);
