include_guard(GLOBAL)

# `dist`: the release archive vantorel-<version>-win64.zip, with SHA256SUMS and the winget and
# Scoop manifests beside it. It needs only the two programs, so it builds nothing else; the
# version in its name is the project's. It packs anew on every run: the archive depends on the
# time of the commit too, which no file dependency sees change.
set(VANTOREL_DIST_DIR ${CMAKE_BINARY_DIR}/dist CACHE PATH
    "Where the dist target writes the release archive, its SHA256SUMS and the manifests")
set(VANTOREL_DIST_NAME vantorel-${PROJECT_VERSION}-win64)
set(VANTOREL_DIST_ZIP ${VANTOREL_DIST_DIR}/${VANTOREL_DIST_NAME}.zip)
set(VANTOREL_DIST_EPOCH ${CMAKE_BINARY_DIR}/dist-epoch)
set(VANTOREL_WINGET_ID Vantorel.Vantorel)

# The manifests append the archive's name to the download address and are YAML and JSON with the
# address inside quotes: an address that could break out of them, or is not https, stops here.
string(REGEX REPLACE "/+$" "" _dist_download_url "${VANTOREL_DOWNLOAD_URL}")
if(NOT _dist_download_url MATCHES "^https://[A-Za-z0-9._~:/@!&()*+,;=%-]+$")
  message(FATAL_ERROR "VANTOREL_DOWNLOAD_URL \"${VANTOREL_DOWNLOAD_URL}\" is not an https address of a folder "
                      "(letters, digits and ._~:/@!&()*+,;=%- only)")
endif()
if(PROJECT_DESCRIPTION MATCHES "[\"\\\\]")
  message(FATAL_ERROR "The project description goes into the manifests inside quotes: no \" or \\ in it")
endif()

# The documents that go into the archive, by their paths in the source tree and in the archive.
set(_dist_docs README.md cli/README.md LICENSE CHANGELOG.md)
string(REPLACE ";" "," _dist_docs_arg "${_dist_docs}")
# Info-ZIP's zip and touch (coreutils) make the archive the same on every machine.
find_program(VANTOREL_ZIP zip)
find_program(VANTOREL_TOUCH touch)

add_custom_target(dist
  COMMAND ${CMAKE_COMMAND}
          -DCONFIG=$<CONFIG>
          -DPROGRAMS=$<TARGET_FILE:vantorel>,$<TARGET_FILE:vantorel-cli>
          -DDOCS=${_dist_docs_arg}
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DSTRIP=${CMAKE_STRIP}
          -DZIP_TOOL=${VANTOREL_ZIP}
          -DTOUCH=${VANTOREL_TOUCH}
          -DSTAGE=${CMAKE_BINARY_DIR}/dist-stage
          -DZIP=${VANTOREL_DIST_ZIP}
          -DEPOCH_FILE=${VANTOREL_DIST_EPOCH}
          -DVERSION=${PROJECT_VERSION}
          -DDOWNLOAD_URL=${_dist_download_url}
          -DSITE_URL=${VANTOREL_SITE_URL}
          -DDESCRIPTION=${PROJECT_DESCRIPTION}
          -DWINGET_ID=${VANTOREL_WINGET_ID}
          -DTEMPLATES=${PROJECT_SOURCE_DIR}/packaging
          -P ${CMAKE_CURRENT_LIST_DIR}/make-dist.cmake
  BYPRODUCTS ${VANTOREL_DIST_ZIP} ${VANTOREL_DIST_DIR}/SHA256SUMS ${VANTOREL_DIST_EPOCH}
             ${VANTOREL_DIST_DIR}/winget/${VANTOREL_WINGET_ID}.yaml
             ${VANTOREL_DIST_DIR}/winget/${VANTOREL_WINGET_ID}.installer.yaml
             ${VANTOREL_DIST_DIR}/winget/${VANTOREL_WINGET_ID}.locale.en-US.yaml
             ${VANTOREL_DIST_DIR}/scoop/vantorel.json
  COMMENT "Packing ${VANTOREL_DIST_NAME}.zip"
  VERBATIM)
add_dependencies(dist vantorel vantorel-cli)

# The archive as a user receives it, checked in the test run of the cross build (the check is a
# shell script; it starts the unpacked program under Wine). Making the archive first costs only
# the stripping and packing: the programs are already built.
if(VANTOREL_TESTS AND CMAKE_CROSSCOMPILING)
  add_test(NAME DistArchiveIsMade
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target dist --config $<CONFIG>)
  set_tests_properties(DistArchiveIsMade PROPERTIES FIXTURES_SETUP dist_archive LABELS core TIMEOUT 300)
  add_test(NAME DistArchiveUnpacksAndRuns
           COMMAND ${PROJECT_SOURCE_DIR}/tools/check-dist.sh ${VANTOREL_DIST_DIR} ${PROJECT_VERSION}
                   ${PROJECT_SOURCE_DIR} ${CMAKE_OBJDUMP} ${CMAKE_BINARY_DIR}/dist-check
                   ${VANTOREL_DIST_EPOCH} ${CMAKE_BINARY_DIR})
  set_tests_properties(DistArchiveUnpacksAndRuns PROPERTIES FIXTURES_REQUIRED dist_archive LABELS core TIMEOUT 120)
  # Debian's python3 with python3-yaml, which tools/install-deps.sh installs.
  find_program(VANTOREL_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(VANTOREL_PYTHON python3 REQUIRED)
  add_test(NAME DistManifestsMatchTheArchive
           COMMAND ${VANTOREL_PYTHON} ${PROJECT_SOURCE_DIR}/tools/check-manifests.py ${VANTOREL_DIST_DIR}
                   ${PROJECT_VERSION} ${_dist_download_url} ${VANTOREL_WINGET_ID})
  set_tests_properties(DistManifestsMatchTheArchive PROPERTIES FIXTURES_REQUIRED dist_archive LABELS core TIMEOUT 60)
endif()
