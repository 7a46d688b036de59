/*
 * Page-size arithmetic for printing, in twips: PrintSize turns pixels and a resolution into a size
 * on paper, and CentredOnPage places a size on the printable area.
 */
#include "PrintSize.h"

#include <QLocale>

#include <cmath>

namespace {
constexpr double kTwipsPerInch = 1440;

std::optional<double> Number(const QString &text)
{
    bool ok = false;
    // Read by the system's locale, so a decimal comma counts where that is the custom.
    const double value = QLocale::system().toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(value))
        return value;
    return std::nullopt;
}
}

std::optional<QSizeF> PrintSize(PrintScale scale, const QSizeF &printable, const QSize &pixels, int dpi,
                                const QString &percent)
{
    // 1700 pixels at 200 dpi give 1700 x 1440 / 200 = 12240 twips, 8.5 inches. `dpi` must not be
    // 0.
    const QSizeF physical(pixels.width() * kTwipsPerInch / dpi, pixels.height() * kTwipsPerInch / dpi);
    switch (scale) {
    case PrintScale::NoScale:
        return physical;
    case PrintScale::FitToPage: {
        const double byWidth = printable.width() / physical.width();
        const double byHeight = printable.height() / physical.height();
        // The smaller ratio keeps both sides inside: of 1.2 and 0.9 it takes 0.9. A ratio above 1
        // enlarges a small page.
        return physical * (byWidth > byHeight ? byHeight : byWidth);
    }
    case PrintScale::Percent:
        break;
    }
    const std::optional<double> factor = Number(percent);
    if (!factor)
        return std::nullopt;
    return physical * *factor / 100;
}

QRectF CentredOnPage(const QSizeF &printable, const QSizeF &size)
{
    // Whole twips across, however wide the paper.
    const double centreX = std::nearbyint(printable.width() / 2);
    const double centreY = printable.height() / 2;
    // A size larger than the area gives a negative corner, overhanging both sides alike.
    return {centreX - size.width() / 2, centreY - size.height() / 2, size.width(), size.height()};
}

QString InchesText(double inches)
{
    QString text = QString::number(inches, 'f', 2);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return text;
}
