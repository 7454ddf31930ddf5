// SPDX-License-Identifier: MIT
#pragma once
// The public root certificate authorities built into the executable.

#include <QByteArray>

namespace wumble {

// The roots as PEM text, read in place from the executable; empty when they
// are missing.
QByteArray builtInRootCertificates();

}  // namespace wumble
