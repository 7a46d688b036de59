#pragma once

#include "platform/ImageFiles.h"

#include <QMetaType>

#include <tiffio.h>

// Page writers that go wrong without saying so, for the tests of the reading a written file
// passes before anything relies on it.
enum class PageWriteFault {
    None,
    // The second page is not written at all.
    PageLeftOut,
    // The second page is written as a directory without pixels, as libtiff stores a null page.
    PageWithoutPixels,
};
Q_DECLARE_METATYPE(PageWriteFault)

// For as long as it lives, every page is written as the program writes it, except the second
// one written, which goes wrong as `fault` says while the writer reports success.
class FaultyPageWriter {
public:
    explicit FaultyPageWriter(PageWriteFault fault)
    {
        if (fault == PageWriteFault::None)
            return;
        SetTiffPageWriter([fault, written = 0](TIFF *target, const QImage &page,
                                                const ImageSaveSettings &settings) mutable {
            if (++written != 2)
                return WriteTiffPage(target, page, settings);
            if (fault == PageWriteFault::PageLeftOut)
                return true;
            TIFFSetField(target, TIFFTAG_IMAGEWIDTH, uint32_t(0));
            TIFFSetField(target, TIFFTAG_IMAGELENGTH, uint32_t(0));
            TIFFSetField(target, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
            TIFFSetField(target, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            return TIFFWriteDirectory(target) != 0;
        });
    }
    ~FaultyPageWriter() { SetTiffPageWriter({}); }
    FaultyPageWriter(const FaultyPageWriter &) = delete;
    FaultyPageWriter &operator=(const FaultyPageWriter &) = delete;
};
