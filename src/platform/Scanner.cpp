#include "Scanner.h"

#include "ImageFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {
// Whether sane_init has succeeded and sane_exit not yet followed.
bool saneRunning = false;

void EnsureSane()
{
    if (saneRunning)
        return;
    const SANE_Status status = sane_init(nullptr, nullptr);
    if (status != SANE_STATUS_GOOD)
        throw ScannerError(status, QString::fromLatin1(sane_strstatus(status)));
    saneRunning = true;
    // Ended with the application, while the libraries the backends use are still whole:
    // from a static destructor sane_exit ran after theirs and crashed the exit.
    qAddPostRoutine(EndScanning);
}

void Check(SANE_Status status)
{
    if (status != SANE_STATUS_GOOD)
        throw ScannerError(status, QString::fromLatin1(sane_strstatus(status)));
}

QStringList DeviceNames()
{
    EnsureSane();
    const SANE_Device **devices = nullptr;
    Check(sane_get_devices(&devices, SANE_FALSE));
    QStringList names;
    for (int i = 0; devices && devices[i]; ++i)
        names << QString::fromLocal8Bit(devices[i]->name);
    return names;
}

struct Option {
    SANE_Int number;
    const SANE_Option_Descriptor *descriptor;
};

// The device's option of that name, when it has one that can be set now.
std::optional<Option> SettableOption(SANE_Handle handle, const char *name)
{
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    for (SANE_Int n = 1; n < count; ++n) {
        const SANE_Option_Descriptor *descriptor = sane_get_option_descriptor(handle, n);
        if (descriptor && descriptor->name && std::strcmp(descriptor->name, name) == 0 &&
            SANE_OPTION_IS_ACTIVE(descriptor->cap) && SANE_OPTION_IS_SETTABLE(descriptor->cap))
            return Option{n, descriptor};
    }
    return std::nullopt;
}

QStringList OfferedTexts(const Option &option)
{
    QStringList texts;
    if (option.descriptor->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const *entry = option.descriptor->constraint.string_list; *entry; ++entry)
            texts << QString::fromLatin1(*entry);
    return texts;
}

QString TextValue(SANE_Handle handle, const Option &option)
{
    QByteArray value(option.descriptor->size + 1, '\0');
    if (sane_control_option(handle, option.number, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return QString();
    return QString::fromLatin1(value.constData());
}

// Sets a text option where the device offers that text; false where it does not.
bool SetText(SANE_Handle handle, const char *name, const QString &text)
{
    const std::optional<Option> option = SettableOption(handle, name);
    if (!option || !OfferedTexts(*option).contains(text))
        return false;
    QByteArray value = text.toLatin1();
    value.resize(std::max<qsizetype>(option->descriptor->size, value.size() + 1), '\0');
    Check(sane_control_option(handle, option->number, SANE_ACTION_SET_VALUE, value.data(), nullptr));
    return true;
}

// Sets a whole-number or fixed-point option, kept inside the range the device allows.
void SetNumber(SANE_Handle handle, const char *name, int number)
{
    const std::optional<Option> option = SettableOption(handle, name);
    if (!option)
        return;
    const SANE_Option_Descriptor *descriptor = option->descriptor;
    const bool fixed = descriptor->type == SANE_TYPE_FIXED;
    if (!fixed && descriptor->type != SANE_TYPE_INT)
        return;
    SANE_Word value = fixed ? SANE_FIX(number) : number;
    if (descriptor->constraint_type == SANE_CONSTRAINT_RANGE)
        value = std::clamp(value, descriptor->constraint.range->min, descriptor->constraint.range->max);
    Check(sane_control_option(handle, option->number, SANE_ACTION_SET_VALUE, &value, nullptr));
}

bool IsFeeder(const QString &source)
{
    return source.contains(QLatin1String("feeder"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("adf"), Qt::CaseInsensitive);
}

void CopyRows(QImage &image, const QByteArray &data, int bytesPerLine, int rowBytes)
{
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), data.constData() + qsizetype(y) * bytesPerLine, rowBytes);
}

// One frame's bytes as an image: 1-bit black and white, 8- or 16-bit grey, or 8-bit RGB.
QImage FrameImage(const SANE_Parameters &parameters, const QByteArray &data)
{
    const int width = parameters.pixels_per_line;
    const int bytesPerLine = parameters.bytes_per_line;
    const int lines = bytesPerLine > 0 ? int(data.size() / bytesPerLine) : 0;
    const bool grey = parameters.format == SANE_FRAME_GRAY;
    const bool rgb = parameters.format == SANE_FRAME_RGB;
    QImage image;
    int rowBytes = 0;
    if (grey && parameters.depth == 1) {
        image = QImage(width, lines, QImage::Format_Mono);
        // SANE's bilevel bits are 1 for black.
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        rowBytes = (width + 7) / 8;
    } else if (grey && parameters.depth == 8) {
        image = QImage(width, lines, QImage::Format_Grayscale8);
        rowBytes = width;
    } else if (grey && parameters.depth == 16) {
        image = QImage(width, lines, QImage::Format_Grayscale16);
        rowBytes = width * 2;
    } else if (rgb && parameters.depth == 8) {
        image = QImage(width, lines, QImage::Format_RGB888);
        rowBytes = width * 3;
    } else {
        throw ScannerError(SANE_STATUS_UNSUPPORTED,
                           QStringLiteral("The scanner delivers pages in a form this program does not read."));
    }
    if (image.isNull() || rowBytes > bytesPerLine)
        throw ScannerError(SANE_STATUS_NO_MEM, QStringLiteral("The scanned page cannot be held."));
    CopyRows(image, data, bytesPerLine, rowBytes);
    return image;
}

// Many SANE backends read the device in a thread of their own and cancel it asynchronously
// when a frame ends: in the read that delivers its last byte, or in sane_cancel. A reader
// cancelled while it allocates or frees memory dies holding the allocator's lock and
// deadlocks on its way out, and the read or cancel that waits for it never returns. So the
// last byte is asked for only once the reader has ended (it has written everything and has
// nothing left to do), and a frame given up midway is cancelled only once the reader has
// ended or sleeps in a system call, where a cancel is safe. The threads are the kernel's.
class FrameReaderThreads {
public:
    FrameReaderThreads() : before_(ThreadIds()) {}
    // Frames that end early leave the device to sane_cancel; let the reader settle first.
    ~FrameReaderThreads()
    {
        if (!complete_)
            WaitFor([](char state) { return state != 'R'; });
    }
    FrameReaderThreads(const FrameReaderThreads &) = delete;
    FrameReaderThreads &operator=(const FrameReaderThreads &) = delete;

    void BeforeTheLastByte()
    {
        WaitFor([](char) { return false; });
    }
    void Complete() { complete_ = true; }

private:
    static QSet<QString> ThreadIds()
    {
        const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return QSet<QString>(ids.begin(), ids.end());
    }
    // The thread's scheduling state ('R' running, 'S' sleeping ...); 0 once it is gone.
    static char ThreadState(const QString &id)
    {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(id));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close < 0 || close + 2 >= line.size() ? 0 : line.at(close + 2);
    }
    // Waits, two seconds at most, until every thread started since the frame began is gone
    // or in a state that `settled` accepts.
    template <typename Settled> void WaitFor(Settled settled) const
    {
        QDeadlineTimer deadline(2000);
        for (;;) {
            bool waiting = false;
            for (const QString &id : ThreadIds())
                if (!before_.contains(id)) {
                    const char state = ThreadState(id);
                    waiting = waiting || (state != 0 && !settled(state));
                }
            if (!waiting || deadline.hasExpired())
                return;
            QThread::msleep(1);
        }
    }

    QSet<QString> before_;
    bool complete_ = false;
};

// Ends the device's acquisition however reading ends.
class AcquisitionGuard {
public:
    explicit AcquisitionGuard(SANE_Handle handle) : handle_(handle) {}
    ~AcquisitionGuard() { sane_cancel(handle_); }
    AcquisitionGuard(const AcquisitionGuard &) = delete;
    AcquisitionGuard &operator=(const AcquisitionGuard &) = delete;

private:
    SANE_Handle handle_;
};
}

void EndScanning()
{
    if (!saneRunning)
        return;
    saneRunning = false;
    qRemovePostRoutine(EndScanning);
    sane_exit();
}

Scanner::Scanner(QObject *parent) : QObject(parent) {}

Scanner::~Scanner() { CloseSource(); }

int Scanner::SourceCount() const { return int(DeviceNames().size()); }

QString Scanner::SourceName(int index) const { return DeviceNames().value(index); }

QStringList Scanner::SourceNames() const { return DeviceNames(); }

void Scanner::SelectSource(const QString &name)
{
    EnsureSane();
    CloseSource();
    SANE_Handle handle = nullptr;
    Check(sane_open(name.toLocal8Bit().constData(), &handle));
    handle_ = handle;
    sourceName_ = name;
    if (const std::optional<Option> source = SettableOption(handle, SANE_NAME_SCAN_SOURCE)) {
        defaultFeedSource_ = TextValue(handle, *source);
        const QStringList offered = OfferedTexts(*source);
        for (const QString &text : offered)
            if (IsFeeder(text)) {
                feederSource_ = text;
                break;
            }
        // A device remembers the feeder an earlier scan chose; one page comes from the glass where there is one.
        if (IsFeeder(defaultFeedSource_))
            for (const QString &text : offered)
                if (!IsFeeder(text)) {
                    defaultFeedSource_ = text;
                    break;
                }
    }
}

void Scanner::CloseSource()
{
    // After EndScanning the handle is gone with SANE.
    if (handle_ && saneRunning)
        sane_close(handle_);
    handle_ = nullptr;
    sourceName_.clear();
    defaultFeedSource_.clear();
    feederSource_.clear();
}

void Scanner::ApplySettings()
{
    // The mode goes first: a device may offer other depths and resolutions per mode.
    switch (pixelType_) {
    case BlackAndWhite:
        if (!SetText(handle_, SANE_NAME_SCAN_MODE, QStringLiteral(SANE_VALUE_SCAN_MODE_LINEART))) {
            SetText(handle_, SANE_NAME_SCAN_MODE, QStringLiteral(SANE_VALUE_SCAN_MODE_GRAY));
            SetNumber(handle_, SANE_NAME_BIT_DEPTH, 1);
        }
        break;
    case Grey:
        SetText(handle_, SANE_NAME_SCAN_MODE, QStringLiteral(SANE_VALUE_SCAN_MODE_GRAY));
        SetNumber(handle_, SANE_NAME_BIT_DEPTH, 8);
        break;
    case FullColour:
    case Palette:
        SetText(handle_, SANE_NAME_SCAN_MODE, QStringLiteral(SANE_VALUE_SCAN_MODE_COLOR));
        SetNumber(handle_, SANE_NAME_BIT_DEPTH, 8);
        break;
    default:
        break;
    }
    if (resolution_ > 0)
        SetNumber(handle_, SANE_NAME_SCAN_RESOLUTION, resolution_);
    ChooseFeederOrDefault();
}

void Scanner::ChooseFeederOrDefault()
{
    const QString wanted = maxPages_ > 1 && !feederSource_.isEmpty() ? feederSource_ : defaultFeedSource_;
    if (!wanted.isEmpty())
        SetText(handle_, SANE_NAME_SCAN_SOURCE, wanted);
}

void Scanner::Acquire(bool)
{
    if (!handle_)
        throw ScannerError(SANE_STATUS_INVAL, QStringLiteral("No scanner has been chosen."));
    ApplySettings();
    // Without a feeder every start would scan the glass again: one page is all there is.
    const int pages = feederSource_.isEmpty() ? 1 : std::max(1, maxPages_);
    AcquisitionGuard guard(handle_);
    for (int page = 0; page < pages; ++page)
        if (!AcquirePage())
            break;
}

bool Scanner::AcquirePage()
{
    FrameReaderThreads readers;
    const SANE_Status started = sane_start(handle_);
    if (started == SANE_STATUS_NO_DOCS || started == SANE_STATUS_CANCELLED)
        return false;
    Check(started);
    SANE_Parameters parameters{};
    Check(sane_get_parameters(handle_, &parameters));
    if (!parameters.last_frame)
        throw ScannerError(SANE_STATUS_UNSUPPORTED,
                           QStringLiteral("The scanner delivers colours in separate passes, which this program does not read."));

    const qint64 frameBytes = parameters.lines > 0 ? qint64(parameters.lines) * parameters.bytes_per_line : -1;
    QByteArray data;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        qint64 wanted = buffer.size();
        if (frameBytes > 0) {
            const qint64 remaining = frameBytes - data.size();
            if (remaining == 1)
                readers.BeforeTheLastByte();
            else if (remaining > 1)
                wanted = std::min(wanted, remaining - 1);
        }
        SANE_Int length = 0;
        const SANE_Status status =
            sane_read(handle_, reinterpret_cast<SANE_Byte *>(buffer.data()), SANE_Int(wanted), &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status == SANE_STATUS_CANCELLED)
            return false;
        Check(status);
        data.append(buffer.constData(), length);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    readers.Complete();

    QImage page = FrameImage(parameters, data);
    if (pixelType_ == Palette)
        page = page.convertToFormat(QImage::Format_Indexed8);
    // The resolution goes with the page into every file written from it.
    SetImageResolution(page, resolution_);
    emit ImageAcquired(1, 0, page);
    return true;
}
