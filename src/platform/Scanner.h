#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A scanner that refused a request. `number` is the SANE status, as "Error: n ..." shows it.
class ScannerError : public std::runtime_error {
public:
    ScannerError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), number(number), description(description) {}

    int number;
    QString description;
};

// Ends SANE when a look for scanners started it; the next look starts it again. The
// application's end calls it by itself; a program that ends without that end (std::exit)
// calls it first.
void EndScanning();

// The program's way to scanners, over SANE. Sources are SANE device names. Settings are
// kept here and given to the device when an acquisition starts, so a device may be chosen
// before or after them. Every page of an acquisition arrives through ImageAcquired, on the
// caller's thread, before Acquire returns.
class Scanner : public QObject {
    Q_OBJECT
public:
    // The colour modes, in the order the scan settings list them.
    enum PixelType { BlackAndWhite = 0, Grey = 1, FullColour = 2, Palette = 3 };

    explicit Scanner(QObject *parent = nullptr);
    ~Scanner() override;

    // The sources SANE knows now; throws ScannerError when it cannot list them.
    int SourceCount() const;
    QString SourceName(int index) const;
    // All of them from one look: each look can take seconds with network scanners.
    QStringList SourceNames() const;

    // Opens the source of that name; what follows works on it.
    void SelectSource(const QString &name);
    QString SelectedSource() const { return sourceName_; }

    void SetResolution(int dotsPerInch) { resolution_ = dotsPerInch; }
    int Resolution() const { return resolution_; }
    // 0 to 3 as PixelType; other values leave the device's own mode.
    void SetPixelType(int pixelType) { pixelType_ = pixelType; }
    int GetPixelType() const { return pixelType_; }
    void SetMaxPages(int pages) { maxPages_ = pages; }
    int MaxPages() const { return maxPages_; }
    void SetMultiPage(bool multiPage) { multiPage_ = multiPage; }
    bool MultiPage() const { return multiPage_; }

    // Runs one acquisition with the settings made: one page for a maximum of 1; otherwise
    // pages from the device's document feeder until it is empty or the maximum is reached
    // (a device without a feeder gives one page). `showSourceDialog` is accepted for the
    // callers' sake; SANE devices have no dialog of their own. Throws ScannerError.
    void Acquire(bool showSourceDialog);

signals:
    // Once per page: codes 1 and 0 and the page.
    void ImageAcquired(int first, int second, const QImage &page);

private:
    void CloseSource();
    void ApplySettings();
    void ChooseFeederOrDefault();
    bool AcquirePage();

    void *handle_ = nullptr;
    QString sourceName_;
    // The source the device offered when it was opened, for single-page scans.
    QString defaultFeedSource_;
    QString feederSource_;
    int resolution_ = 0;
    int pixelType_ = -1;
    int maxPages_ = 1;
    bool multiPage_ = false;
};
