// SPDX-License-Identifier: MIT
#pragma once
// Keeps what is typed into a masked line field (a QLineEdit whose echo mode
// is not Normal) off the accessibility bus. Qt reads such a field's text as
// empty there, but it still sends each typed, pasted or set piece of text in
// the field's text-change events, where any program on the bus can read it.
// Once installed, those events carry as many mask characters as the field
// shows instead, and no value change of such a field goes out at all.
// It costs nothing while no screen reader listens: Qt calls it only then.

namespace wumble {

// Installs the filter for the whole program, once; later calls do nothing.
void keepMaskedFieldsOffTheBus();

}  // namespace wumble
