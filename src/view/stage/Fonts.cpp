// SPDX-License-Identifier: MIT
#include "view/stage/Fonts.h"

#include <QFontDatabase>
#include <QResource>
#include <QStringList>

#include <system_error>
#include <thread>

#ifdef WUMBLE_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

// The faces are resources of a static library: naming them here links them in
// and registers them before the first font is made, whatever else is linked.
static void initAssets()
{
    Q_INIT_RESOURCE(assets);
}

namespace wumble {

namespace {

QString loadFamily(const char* resource)
{
    // Stored uncompressed, the face is read where it lies in the executable;
    // loaded by name, Qt would keep two copies of it on the heap.
    const QResource res(QString::fromLatin1(resource));
    int id = -1;
    if (res.isValid() && res.compressionAlgorithm() == QResource::NoCompression)
        id = QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(res.data()), qsizetype(res.size())));
    else
        id = QFontDatabase::addApplicationFont(res.fileName());
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? QStringLiteral("monospace") : families.first();
}

// Qt's font database starts by loading the system's Fontconfig set-up (its
// configuration files and font caches), about as long as the rest of the
// first picture. Fontconfig loads it once per process, whichever thread asks
// first; asked on a thread here, it is read while the application object
// connects to the display. Joined before the first font, or at exit.
struct FontConfigLoader {
    std::thread thread;
    ~FontConfigLoader() { join(); }
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
};

FontConfigLoader& fontConfigLoader()
{
    static FontConfigLoader loader;
    return loader;
}

}  // namespace

void preloadFontConfig()
{
#ifdef WUMBLE_HAVE_FONTCONFIG
    FontConfigLoader& loader = fontConfigLoader();
    if (loader.thread.joinable())
        return;
    try {
        loader.thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the set-up itself, as it would anyway.
    }
#endif
}

QFont monoFont(int pixelSize, bool bold)
{
    // Both faces share the family name; loading both lets the weight pick the face.
    static const QString family = [] {
        fontConfigLoader().join();
        initAssets();
        loadFamily(":/wumble/fonts/DejaVuSansMono-Bold.ttf");
        return loadFamily(":/wumble/fonts/DejaVuSansMono.ttf");
    }();
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

}  // namespace wumble
