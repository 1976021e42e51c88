include_guard(GLOBAL)

# `dist`: the release archive vantorel-<version>-win64.zip, with SHA256SUMS beside it. It needs
# only the two programs, so it builds nothing else; the version in its name is the project's.
set(VANTOREL_DIST_DIR ${CMAKE_BINARY_DIR}/dist CACHE PATH
    "Where the dist target writes the release archive and its SHA256SUMS")
set(VANTOREL_DIST_NAME vantorel-${PROJECT_VERSION}-win64)
set(VANTOREL_DIST_ZIP ${VANTOREL_DIST_DIR}/${VANTOREL_DIST_NAME}.zip)

# The documents that go into the archive, by their paths in the source tree and in the archive.
set(_dist_docs README.md cli/README.md LICENSE CHANGELOG.md)
list(TRANSFORM _dist_docs PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE _dist_doc_files)
string(REPLACE ";" "," _dist_docs_arg "${_dist_docs}")

add_custom_command(
  OUTPUT ${VANTOREL_DIST_ZIP} ${VANTOREL_DIST_DIR}/SHA256SUMS
  COMMAND ${CMAKE_COMMAND}
          -DCONFIG=$<CONFIG>
          -DPROGRAMS=$<TARGET_FILE:vantorel>,$<TARGET_FILE:vantorel-cli>
          -DDOCS=${_dist_docs_arg}
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DSTRIP=${CMAKE_STRIP}
          -DSTAGE=${CMAKE_BINARY_DIR}/dist-stage
          -DZIP=${VANTOREL_DIST_ZIP}
          -P ${CMAKE_CURRENT_LIST_DIR}/make-dist.cmake
  DEPENDS vantorel vantorel-cli ${_dist_doc_files} ${CMAKE_CURRENT_LIST_DIR}/make-dist.cmake
  COMMENT "Packing ${VANTOREL_DIST_NAME}.zip"
  VERBATIM)
add_custom_target(dist DEPENDS ${VANTOREL_DIST_ZIP})

# The archive as a user receives it, checked in the test run of the cross build (the check is a
# shell script; it starts the unpacked program under Wine). Making the archive first costs only
# the stripping and packing: the programs are already built.
if(VANTOREL_TESTS AND CMAKE_CROSSCOMPILING)
  add_test(NAME DistArchiveIsMade
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target dist --config $<CONFIG>)
  set_tests_properties(DistArchiveIsMade PROPERTIES FIXTURES_SETUP dist_archive LABELS core TIMEOUT 300)
  add_test(NAME DistArchiveUnpacksAndRuns
           COMMAND ${PROJECT_SOURCE_DIR}/tools/check-dist.sh ${VANTOREL_DIST_DIR} ${PROJECT_VERSION}
                   ${PROJECT_SOURCE_DIR} ${CMAKE_OBJDUMP} ${CMAKE_BINARY_DIR}/dist-check)
  set_tests_properties(DistArchiveUnpacksAndRuns PROPERTIES FIXTURES_REQUIRED dist_archive LABELS core TIMEOUT 120)
endif()
