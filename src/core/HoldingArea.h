#pragma once

#include <QString>

class TreeControl;

// Deletes one held item for good: its OnHold row, then (after the commit) its held file,
// then its node in the browse tree, selecting the holding folder, and reports
// "Successfully deleted the document.". A held item whose row has already gone loses its
// node the same way. The file goes through DeleteDataFile's check: a FileName that names
// no plain data file is left alone. A failure shows "Error: n Failed to process the user
// request.", keeps row, file and node, and returns false.
bool DeleteOnHoldDocument(const QString &key, TreeControl &browseTree);
