# The newest release named in the software-centre entry and in the package's
# changelog must be the version the package is built as: a release made
# without writing its notes fails here instead of shipping notes of the last.
#   cmake -DVERSION=X.Y.Z -DMETAINFO=FILE -DCHANGELOG=FILE -P check-release-version.cmake
file(READ "${METAINFO}" metainfo)
# Releases are listed newest first.
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\"")
  message(FATAL_ERROR "${METAINFO}: no <release> entry")
endif()
set(newest_release "${CMAKE_MATCH_1}")
file(STRINGS "${CHANGELOG}" first_entry LIMIT_COUNT 1)
if(NOT first_entry MATCHES "^orvanta-balance \\(([^)]+)\\)")
  message(FATAL_ERROR "${CHANGELOG}: the first line names no version: ${first_entry}")
endif()
set(newest_change "${CMAKE_MATCH_1}")
if(NOT newest_release STREQUAL VERSION OR NOT newest_change STREQUAL VERSION)
  message(FATAL_ERROR "the package is version ${VERSION}; the software-centre entry's newest release is "
                      "${newest_release}, the changelog's ${newest_change}: add the release to both")
endif()
message(STATUS "release notes name ${VERSION}")
