# SPDX-License-Identifier: MIT
# The documents shipped beside the program, made in the build folder:
#   doc/wumble.6.gz     the manual page, from packaging/wumble.6.in
#   doc/changelog.gz    the CHANGELOG at the top of the tree (Debian changelog
#                       format, which is what a native package carries)
# Both are compressed the way Debian wants them: gzip -9, without the file's
# name and time stamp, so that the same sources give the same bytes.

set(WUMBLE_DOC_DIR "${CMAKE_BINARY_DIR}/doc")
file(MAKE_DIRECTORY "${WUMBLE_DOC_DIR}")
set(_changelog "${PROJECT_SOURCE_DIR}/CHANGELOG")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_changelog}")

# The newest entry heads the file: "wumble (VERSION) DIST; urgency=U", and its
# trailer line " -- NAME <MAIL>  Www, DD Mmm YYYY HH:MM:SS +ZZZZ" gives the
# date the manual page shows.
file(STRINGS "${_changelog}" _head LIMIT_COUNT 1)
if(NOT _head MATCHES "^wumble \\(([^)]+)\\) ")
  message(FATAL_ERROR "${_changelog} does not start with a \"wumble (VERSION) ...\" entry")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "the newest entry of ${_changelog} is version ${CMAKE_MATCH_1}, "
                      "the project is version ${PROJECT_VERSION}: add an entry for this version")
endif()
file(STRINGS "${_changelog}" _trailers REGEX "^ -- ")
list(GET _trailers 0 _trailer)
if(NOT _trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${_changelog}: no date in the newest entry's trailer line: ${_trailer}")
endif()
set(_day "${CMAKE_MATCH_1}")
set(_year "${CMAKE_MATCH_3}")
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _months "${CMAKE_MATCH_2}" _month)
if(_month LESS 0)
  message(FATAL_ERROR "${_changelog}: unknown month in ${_trailer}")
endif()
math(EXPR _month "${_month} + 1")
if(_month LESS 10)
  set(_month "0${_month}")
endif()
if(_day LESS 10)
  set(_day "0${_day}")
endif()
set(WUMBLE_RELEASE_DATE "${_year}-${_month}-${_day}")

configure_file("${PROJECT_SOURCE_DIR}/packaging/wumble.6.in" "${WUMBLE_DOC_DIR}/wumble.6" @ONLY)

set(WUMBLE_MANPAGE_GZ "${WUMBLE_DOC_DIR}/wumble.6.gz")
set(WUMBLE_CHANGELOG_GZ "${WUMBLE_DOC_DIR}/changelog.gz")
add_custom_command(OUTPUT "${WUMBLE_MANPAGE_GZ}"
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"" sh "${WUMBLE_DOC_DIR}/wumble.6" "${WUMBLE_MANPAGE_GZ}"
  DEPENDS "${WUMBLE_DOC_DIR}/wumble.6"
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_command(OUTPUT "${WUMBLE_CHANGELOG_GZ}"
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"" sh "${_changelog}" "${WUMBLE_CHANGELOG_GZ}"
  DEPENDS "${_changelog}"
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(wumble_docs ALL DEPENDS "${WUMBLE_MANPAGE_GZ}" "${WUMBLE_CHANGELOG_GZ}")
