#pragma once

class DbError;

// "Error: n Failed to process the user request.", the report of an operation on the filing
// that failed. Files of the data folder that stood in the way (FilesStay) are named under
// it: the user can act on them.
void ReportRequestFailure(const DbError &error);
