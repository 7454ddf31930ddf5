// SPDX-License-Identifier: MIT
#include "view/stage/Fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QResource>
#include <QStringList>

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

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
// first, and keeps the first that is done; asked on a thread here, it is read
// while the application object connects to the display.
struct FontConfigLoader {
    std::thread thread;
    bool started = false;
    std::atomic<bool> done{false};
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

// The reading thread's niceness: below everything the window does, so that it
// takes only the time the start-up leaves over.
constexpr int PRELOAD_NICE = 19;

}  // namespace

void preloadFontConfig(std::function<void()> read)
{
    FontConfigLoader& loader = fontConfigLoader();
    if (loader.started || !read)
        return;
    loader.started = true;
    try {
        loader.thread = std::thread([&loader, read = std::move(read)] {
            setpriority(PRIO_PROCESS, id_t(gettid()), PRELOAD_NICE);
            read();
            loader.done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the set-up itself, as it would anyway.
    }
}

void preloadFontConfig()
{
#ifdef WUMBLE_HAVE_FONTCONFIG
    preloadFontConfig([] { FcInit(); });
#endif
}

QFont monoFont(int pixelSize, bool bold)
{
    // Both faces share the family name; loading both lets the weight pick the face.
    static const QString family = [] {
        // A reading that is not done yet is not waited for: at low priority
        // on a busy machine it may not get the processor soon. Qt then reads
        // the set-up on this thread as it would without it.
        FontConfigLoader& loader = fontConfigLoader();
        if (loader.done.load(std::memory_order_acquire))
            loader.join();
        initAssets();
        loadFamily(":/wumble/fonts/DejaVuSansMono-Bold.ttf");
        return loadFamily(":/wumble/fonts/DejaVuSansMono.ttf");
    }();
    // The redraw asks for its font at every frame: each size is made once
    // and handed out as a shared copy, which also lets comparisons of the
    // same font end at once. Never destroyed: none is then destroyed after
    // the application object has taken down Qt's font caches at exit.
    static auto* const made = new QHash<int, QFont>();
    const int key = pixelSize * 2 + (bold ? 1 : 0);
    if (const auto it = made->constFind(key); it != made->constEnd())
        return *it;
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    made->insert(key, f);
    return f;
}

}  // namespace wumble
