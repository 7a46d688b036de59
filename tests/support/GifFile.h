#pragma once

#include <QByteArray>

// A GIF of two colours, white with its top quarter black, as a test writes one: Qt reads
// GIF but cannot write it. The pixels go uncompressed: a clear code before every second
// pixel keeps the codes three bits wide.
inline QByteArray GifBytes(int width, int height)
{
    QByteArray gif("GIF89a");
    const auto word = [&gif](int value) { gif.append(char(value & 0xff)).append(char(value >> 8)); };
    word(width);
    word(height);
    gif.append(char(0x80)).append('\0').append('\0');  // a colour table of two entries
    gif.append("\xff\xff\xff\x00\x00\x00", 6);
    gif.append(',');
    word(0);
    word(0);
    word(width);
    word(height);
    gif.append('\0');
    const int minimumCodeSize = 2;
    const int clear = 1 << minimumCodeSize;
    gif.append(char(minimumCodeSize));
    QByteArray codes;
    quint32 bits = 0;
    int pending = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << pending;
        for (pending += 3; pending >= 8; pending -= 8, bits >>= 8)
            codes.append(char(bits & 0xff));
    };
    for (int pixel = 0; pixel < width * height; ++pixel) {
        if (pixel % 2 == 0)
            put(clear);
        put(pixel / width < height / 4 ? 1 : 0);
    }
    put(clear + 1);  // the end
    if (pending > 0)
        codes.append(char(bits & 0xff));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size())).append(block);
    }
    gif.append('\0').append(';');
    return gif;
}
