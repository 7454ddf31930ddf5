// SPDX-License-Identifier: MIT
#pragma once
// What a fetcher accepts and how it hands the body back.

#include <QString>
#include <QtGlobal>

namespace wumble {

// The largest response body accepted. A transfer whose body grows past it is
// stopped at once and answered with a failure, so a hostile or broken server
// cannot make the process grow without bound.
constexpr qsizetype MAX_BODY_BYTES = qsizetype(64) * 1024 * 1024;

struct FetchRules {
    // The URL given must begin with "https://" exactly; redirects may lead
    // anywhere over http or https.
    bool httpsOnly = true;
    // Drop a leading U+FEFF from the decoded body.
    bool dropBom = false;
};

// The answer to a URL that the https rule refuses.
inline constexpr char HTTPS_ONLY[] = "https only";

// The answer to a body that does not fit in memory, wherever that is found.
inline constexpr char NO_MEMORY[] = "the response does not fit in memory";

// Whether `rules` refuse `url` before any network activity: with the https
// rule, anything that does not begin with "https://" exactly, byte for byte
// (nothing trimmed, no case folded).
inline bool refusedByScheme(const FetchRules& rules, const QString& url)
{
    return rules.httpsOnly && !url.startsWith(QLatin1String("https://"), Qt::CaseSensitive);
}

}  // namespace wumble
