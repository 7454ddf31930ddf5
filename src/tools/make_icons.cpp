// SPDX-License-Identifier: MIT
// Writes the cat icon at each size given: <outdir>/<size>/wumble.png.
#include "view/cat/CatIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    // Built before the count is checked, since Qt removes the options it recognises from argc and
    // argv.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        // Text that is no number gives 0, so "abc" ends at the size check below with exit status
        // 1; icons already written stay.
        const int size = QString::fromLatin1(argv[i]).toInt();
        const QString dir = out + QLatin1Char('/') + QString::number(size);
        QDir().mkpath(dir);
        if (size <= 0 || !wumble::catIcon(size).save(dir + QStringLiteral("/wumble.png"))) {
            std::fprintf(stderr, "cannot write the %d-pixel icon\n", size);
            return 1;
        }
    }
    return 0;
}
