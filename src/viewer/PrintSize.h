#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

// How a page is sized on paper.
enum class PrintScale { NoScale, FitToPage, Percent };

// The printed size in twips of a page of `pixels` at `dpi`: its physical size, as large as
// fits the printable area with its proportions, or a percentage of its physical size. No
// size when the percentage is not a number.
std::optional<QSizeF> PrintSize(PrintScale scale, const QSizeF &printable, const QSize &pixels, int dpi,
                                const QString &percent);

// The rectangle of that size centred on the printable area (twips from its top-left).
QRectF CentredOnPage(const QSizeF &printable, const QSizeF &size);

// Inches as the print dialog shows them: two decimals, no leading zero (".50").
QString InchesText(double inches);
