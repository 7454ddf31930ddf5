// SPDX-License-Identifier: MIT
// The network module's entry point (see ModuleFetcher.h): the only symbol
// the module exports.
#include "bridge/CurlFetcher.h"
#include "bridge/ModuleFetcher.h"

#include <openssl/crypto.h>

#include <exception>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) wumble::TextFetcher*
wumble_fetch_create(const char* pem, qsizetype pemSize, bool httpsOnly, bool dropBom)
{
    static_assert(std::is_same_v<decltype(&wumble_fetch_create), wumble::FetchModuleEntry>);
    try {
        // OpenSSL, loaded with the module after the program's own exit
        // handlers were set, would otherwise tear itself down at exit before
        // them, under a fetcher still running (a stand-alone one that lives
        // until then). Nothing needs cleaning up at exit.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        wumble::initNetworking();
        return new wumble::CurlFetcher(QByteArray::fromRawData(pem, pemSize),
                                       wumble::FetchRules{httpsOnly, dropBom});
    } catch (const std::exception&) {
        return nullptr;
    }
}
