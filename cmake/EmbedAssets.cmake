# SPDX-License-Identifier: MIT
# Assets built into the executable: the monospace fonts (so text metrics are the
# same on every machine) and the public root certificate list used by the HTTPS
# fetch. Both are copied from Debian packages at build time.

set(WUMBLE_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "Folder holding DejaVuSansMono*.ttf")
set(WUMBLE_CA_DIR "/usr/share/ca-certificates/mozilla" CACHE PATH "Folder of the public root certificates (*.crt)")

set(WUMBLE_ASSET_DIR "${CMAKE_BINARY_DIR}/assets")
file(MAKE_DIRECTORY "${WUMBLE_ASSET_DIR}")

foreach(f DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf)
  if(NOT EXISTS "${WUMBLE_FONT_DIR}/${f}")
    message(FATAL_ERROR "${WUMBLE_FONT_DIR}/${f} is missing (install fonts-dejavu-core)")
  endif()
  configure_file("${WUMBLE_FONT_DIR}/${f}" "${WUMBLE_ASSET_DIR}/${f}" COPYONLY)
endforeach()

# One PEM bundle from the Mozilla set only: /etc/ssl/certs would also carry
# whatever local authorities the build machine trusts.
file(GLOB WUMBLE_CA_FILES "${WUMBLE_CA_DIR}/*.crt")
list(SORT WUMBLE_CA_FILES)
list(LENGTH WUMBLE_CA_FILES _ca_count)
if(_ca_count LESS 50)
  message(FATAL_ERROR "too few root certificates in ${WUMBLE_CA_DIR} (install ca-certificates)")
endif()
set(_bundle "")
foreach(f IN LISTS WUMBLE_CA_FILES)
  file(READ "${f}" _pem)
  string(APPEND _bundle "${_pem}\n")
endforeach()
file(WRITE "${WUMBLE_ASSET_DIR}/roots.pem.tmp" "${_bundle}")
configure_file("${WUMBLE_ASSET_DIR}/roots.pem.tmp" "${WUMBLE_ASSET_DIR}/roots.pem" COPYONLY)

file(WRITE "${WUMBLE_ASSET_DIR}/assets.qrc.in" [=[
<RCC>
  <qresource prefix="/wumble">
    <file alias="fonts/DejaVuSansMono.ttf">DejaVuSansMono.ttf</file>
    <file alias="fonts/DejaVuSansMono-Bold.ttf">DejaVuSansMono-Bold.ttf</file>
    <file alias="certs/roots.pem">roots.pem</file>
  </qresource>
</RCC>
]=])
configure_file("${WUMBLE_ASSET_DIR}/assets.qrc.in" "${WUMBLE_ASSET_DIR}/assets.qrc" COPYONLY)
set(WUMBLE_ASSETS_QRC "${WUMBLE_ASSET_DIR}/assets.qrc")
