#pragma once

#include <QString>

class TreeControl;

// Deletes one held item for good: its OnHold row and its held file in one transaction,
// then its node in the browse tree, selecting the holding folder. Reports
// "Successfully deleted the document." only when the row was deleted; a failure, a held
// item that no longer exists included, shows "Error: n Failed to process the user
// request.", keeps row, file and node, and returns false.
bool DeleteOnHoldDocument(const QString &key, TreeControl &browseTree);

// Deletes a file of the data folder if it is there. Nothing is reported: a file that
// cannot be deleted simply stays.
void DeleteDataFile(const QString &name);
