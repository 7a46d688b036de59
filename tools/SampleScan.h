#pragma once

#include <QString>

// Adds a scanned three-page letter to the sample filing: a bilevel Group 4 TIFF at 200 dpi,
// filed as "Scanned Letter" in the Electricity folder. An empty text, or what failed.
QString AddSampleScan(const QString &dataFolder, const QString &key);
