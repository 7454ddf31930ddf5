// SPDX-License-Identifier: MIT
#pragma once
// What a fetcher accepts and how it hands the body back.

namespace wumble {

struct FetchRules {
    // The URL given must begin with "https://" exactly; redirects may lead
    // anywhere over http or https.
    bool httpsOnly = true;
    // Drop a leading U+FEFF from the decoded body.
    bool dropBom = false;
};

}  // namespace wumble
