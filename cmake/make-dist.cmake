# cmake -DCONFIG=... -DPROGRAMS=a.exe,b.exe -DDOCS=README.md,... -DSOURCE_DIR=... -DSTRIP=...
#       -DZIP_TOOL=... -DTOUCH=... -DSTAGE=... -DZIP=.../name.zip -DEPOCH_FILE=...
#       -DVERSION=... -DDOWNLOAD_URL=... -DSITE_URL=... -DDESCRIPTION=... -DWINGET_ID=...
#       -DTEMPLATES=... -P make-dist.cmake
# Packs stripped copies of PROGRAMS and the documents DOCS (paths below SOURCE_DIR, kept in the
# archive) into ZIP, and writes beside it SHA256SUMS, the winget manifest (winget/, three files)
# and the Scoop manifest (scoop/vantorel.json) from the templates in TEMPLATES.
#
# The same source gives the same archive, byte for byte: the programs are stamped and the files
# dated with the source's time (cmake/source-date.cmake), which is also written to EPOCH_FILE for
# the checks; the files go in in a fixed order, with fixed permissions, and without the owner's
# user and group ids, which only Info-ZIP's zip -X leaves out (ZIP_TOOL; without it the archive
# is made by CMake, reproducible on one machine only).
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/source-date.cmake)

# A debug build would ship unoptimised programs with assertions: only Release is published.
if(NOT CONFIG STREQUAL "Release")
  message(FATAL_ERROR "dist: the release archive is made from a Release build, this one is \"${CONFIG}\"")
endif()

string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
string(REPLACE "," ";" DOCS "${DOCS}")

vantorel_source_date(epoch origin ${SOURCE_DIR})
# A zip entry's time has two-second steps and starts in 1980; zip rounds an odd second up, so the
# files get the even second at or before the source's time, which the checks can compute too.
math(EXPR file_epoch "${epoch} - ${epoch} % 2")
if(file_epoch LESS 315532800)
  set(file_epoch 315532800)
endif()
# Both the strip below and string(TIMESTAMP) take their time from here.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP release_date "%Y-%m-%d" UTC)
file(WRITE ${EPOCH_FILE} "${epoch}\n")
message(STATUS "dist: stamped ${release_date} (${epoch}, from ${origin})")

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
set(entries)
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  file(COPY ${program} DESTINATION ${STAGE})
  # MSVC keeps its symbols in .pdb files and has no strip; MinGW's programs carry theirs inside.
  # strip writes the program anew and stamps it with SOURCE_DATE_EPOCH, not with the link time.
  if(STRIP)
    execute_process(COMMAND ${STRIP} --strip-all ${STAGE}/${name} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dist: ${STRIP} failed on ${name}")
    endif()
  endif()
  file(CHMOD ${STAGE}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                          WORLD_READ WORLD_EXECUTE)
  list(APPEND entries ${name})
endforeach()
foreach(doc IN LISTS DOCS)
  get_filename_component(dir ${doc} DIRECTORY)
  file(COPY ${SOURCE_DIR}/${doc} DESTINATION ${STAGE}/${dir}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND entries ${doc})
endforeach()

# Written under a temporary name first, so an interrupted run never leaves a truncated archive
# under the real name (or a SHA256SUMS or manifest that vouches for one).
get_filename_component(dist_dir ${ZIP} DIRECTORY)
get_filename_component(zip_name ${ZIP} NAME)
set(winget_dir ${dist_dir}/winget)
set(winget_files ${winget_dir}/${WINGET_ID}.yaml ${winget_dir}/${WINGET_ID}.installer.yaml
                 ${winget_dir}/${WINGET_ID}.locale.en-US.yaml)
set(scoop_file ${dist_dir}/scoop/vantorel.json)
file(MAKE_DIRECTORY ${dist_dir})
file(REMOVE ${ZIP} ${dist_dir}/SHA256SUMS ${ZIP}.part ${winget_files} ${scoop_file})
if(ZIP_TOOL AND TOUCH)
  foreach(entry IN LISTS entries)
    execute_process(COMMAND ${TOUCH} -d @${file_epoch} ${STAGE}/${entry} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dist: could not date ${entry}")
    endif()
  endforeach()
  # zip keeps local times: in UTC they are the same for every builder. ZIPOPT would add options.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ZIPOPT --unset=ZIP TZ=UTC0
                          ${ZIP_TOOL} -X -D -q ${ZIP}.part ${entries}
                  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
else()
  message(WARNING "dist: no zip (Info-ZIP) and touch: this archive holds the builder's user and group "
                  "ids, so another machine makes different bytes")
  string(TIMESTAMP mtime "%Y-%m-%d %H:%M:%S UTC" UTC)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP}.part --format=zip "--mtime=${mtime}" -- ${entries}
                  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dist: could not write ${ZIP}.part")
endif()
file(RENAME ${ZIP}.part ${ZIP})
file(SHA256 ${ZIP} sha256)

# What the templates fill in besides VERSION, DOWNLOAD_URL, SITE_URL, DESCRIPTION and WINGET_ID.
set(ZIP_NAME ${zip_name})
set(ZIP_URL ${DOWNLOAD_URL}/${zip_name})
set(SHA256 ${sha256})
string(TOUPPER ${sha256} SHA256_UPPER)
set(RELEASE_DATE ${release_date})
configure_file(${TEMPLATES}/winget/version.yaml.in ${winget_dir}/${WINGET_ID}.yaml @ONLY)
configure_file(${TEMPLATES}/winget/installer.yaml.in ${winget_dir}/${WINGET_ID}.installer.yaml @ONLY)
configure_file(${TEMPLATES}/winget/locale.en-US.yaml.in ${winget_dir}/${WINGET_ID}.locale.en-US.yaml @ONLY)
configure_file(${TEMPLATES}/scoop/vantorel.json.in ${scoop_file} @ONLY)

file(WRITE ${dist_dir}/SHA256SUMS "${sha256}  ${zip_name}\n")
message(STATUS "dist: ${ZIP}")
message(STATUS "dist: sha256 ${sha256}")
