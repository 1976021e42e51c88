# cmake -DCONFIG=... -DPROGRAMS=a.exe,b.exe -DDOCS=README.md,... -DSOURCE_DIR=... -DSTRIP=...
#       -DSTAGE=... -DZIP=.../name.zip -P make-dist.cmake
# Packs stripped copies of PROGRAMS and the documents DOCS (paths below SOURCE_DIR, kept in the
# archive) into ZIP, and writes SHA256SUMS beside it.
cmake_minimum_required(VERSION 3.20)

# A debug build would ship unoptimised programs with assertions: only Release is published.
if(NOT CONFIG STREQUAL "Release")
  message(FATAL_ERROR "dist: the release archive is made from a Release build, this one is \"${CONFIG}\"")
endif()

string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
string(REPLACE "," ";" DOCS "${DOCS}")

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
set(entries)
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  file(COPY ${program} DESTINATION ${STAGE})
  # MSVC keeps its symbols in .pdb files and has no strip; MinGW's programs carry theirs inside.
  if(STRIP)
    execute_process(COMMAND ${STRIP} --strip-all ${STAGE}/${name} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dist: ${STRIP} failed on ${name}")
    endif()
  endif()
  list(APPEND entries ${name})
endforeach()
foreach(doc IN LISTS DOCS)
  get_filename_component(dir ${doc} DIRECTORY)
  file(COPY ${SOURCE_DIR}/${doc} DESTINATION ${STAGE}/${dir})
  list(APPEND entries ${doc})
endforeach()

# Written under a temporary name first, so an interrupted run never leaves a truncated archive
# under the real name (or a SHA256SUMS that vouches for one).
get_filename_component(dist_dir ${ZIP} DIRECTORY)
get_filename_component(zip_name ${ZIP} NAME)
file(MAKE_DIRECTORY ${dist_dir})
file(REMOVE ${ZIP} ${dist_dir}/SHA256SUMS ${ZIP}.part)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP}.part --format=zip -- ${entries}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dist: could not write ${ZIP}.part")
endif()
file(RENAME ${ZIP}.part ${ZIP})
file(SHA256 ${ZIP} sum)
file(WRITE ${dist_dir}/SHA256SUMS "${sum}  ${zip_name}\n")
message(STATUS "dist: ${ZIP}")
