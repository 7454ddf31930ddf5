// SPDX-License-Identifier: MIT
#include "bridge/Roots.h"

#include <QFile>
#include <QResource>

// The embedded assets live in a static library; naming them here keeps the
// linker from dropping them.
static void initAssets()
{
    Q_INIT_RESOURCE(assets);
}

namespace wumble {

QByteArray builtInRootCertificates()
{
    initAssets();
    // Stored uncompressed, the list is used where it lies in the executable,
    // without a private copy on the heap.
    const QResource res(QStringLiteral(":/wumble/certs/roots.pem"));
    if (res.isValid() && res.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(res.data()), qsizetype(res.size()));
    QFile f(res.fileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

}  // namespace wumble
