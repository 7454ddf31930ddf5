# SPDX-License-Identifier: MIT
# Writes the network helper's build name: the version and a digest of the
# sources of both ends of the pipe, so that the program recognises the helper
# built with it. Run as a script: -DOUT=header -DVERSION=x.y.z -DSOURCES=a|b|...
string(REPLACE "|" ";" SOURCES "${SOURCES}")
set(_all "")
foreach(f IN LISTS SOURCES)
  file(SHA256 "${f}" _h)
  string(APPEND _all "${_h}")
endforeach()
string(SHA256 _digest "${_all}")
string(SUBSTRING "${_digest}" 0 32 _digest)
set(_text "// Made at build time by cmake/BuildName.cmake.\n#pragma once\n#define WUMBLE_BUILD_NAME \"wumble-fetch ${VERSION} ${_digest}\"\n")
set(_old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE "${OUT}" "${_text}")
endif()
