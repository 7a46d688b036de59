#pragma once

#include <QString>

// Fills a fresh database with a small, realistic filing: cabinets, drawers, folders and
// documents (with their files in the data folder), locked items, held scans and items in
// the recycle bin. Tests use it as their fixture; developers run `make_fixture` to try the
// program on it. Returns an error text, empty on success.
QString BuildSampleFiling(const QString &dataFolder, const QString &key);

// The program password the sample sets for its locked items.
inline constexpr char kSamplePassword[] = "SECRET";
