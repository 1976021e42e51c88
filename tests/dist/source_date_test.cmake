# cmake -DWORK=<scratch folder> -P source_date_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/source-date.cmake)

function(expect what got wanted)
  if(NOT "${got}" STREQUAL "${wanted}")
    message(SEND_ERROR "${what}: got \"${got}\", wanted \"${wanted}\"")
  endif()
endfunction()

# The calendar arithmetic, at the turns where it goes wrong: leap days, the century years that
# are not leap years and the one that is.
foreach(case "1970-01-01=0" "1972-02-29=789" "1972-03-01=790" "2000-02-29=11016" "2000-03-01=11017"
             "2026-12-12=20799" "2100-02-28=47540" "2100-03-01=47541")
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)=([0-9]+)$" _ "${case}")
  set(wanted ${CMAKE_MATCH_4})
  _vantorel_days_since_1970(days ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
  expect("days to ${case}" "${days}" "${wanted}")
endforeach()

file(REMOVE_RECURSE ${WORK})
unset(ENV{SOURCE_DATE_EPOCH})

# A tree without history: the newest dated release, not the unreleased section, not an older one.
set(tree ${WORK}/unpacked)
file(MAKE_DIRECTORY ${tree})
file(WRITE ${tree}/CHANGELOG.md "# Changelog\n\n## [Unreleased]\n\n- soon\n\n## [2.0.1] - 2024-02-29\n\n- fix\n\n"
                                "## [2.0.0] - 2023-01-01\n")
vantorel_source_date(epoch origin ${tree})
expect("a tree without history" "${epoch}" 1709164800)
# A changelog without a dated release is no time at all: the run stops rather than guess.
file(WRITE ${tree}/CHANGELOG.md "## [Unreleased]\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DTREE=${tree} -DSCRIPT=${CMAKE_CURRENT_LIST_DIR}/../../cmake/source-date.cmake
                        -P ${CMAKE_CURRENT_LIST_DIR}/source_date_probe.cmake
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "No time to stamp the release with")
  message(SEND_ERROR "a tree without history or dated release was given a time (rc ${rc}): ${err}")
endif()

# A git work tree: the commit's time, whatever its files' times.
find_program(GIT git)
if(GIT)
  set(repo ${WORK}/repo)
  file(MAKE_DIRECTORY ${repo})
  file(WRITE ${repo}/CHANGELOG.md "## [1.0.0] - 2024-02-29\n")
  set(ENV{GIT_AUTHOR_DATE} "@1700000001 +0100")
  set(ENV{GIT_COMMITTER_DATE} "@1700000001 +0100")
  foreach(step "init -q" "add CHANGELOG.md" "-c user.name=t -c user.email=t@t commit -q -m t")
    separate_arguments(args UNIX_COMMAND "${step}")
    execute_process(COMMAND ${GIT} -C ${repo} ${args} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "git ${step}: ${err}")
    endif()
  endforeach()
  vantorel_source_date(epoch origin ${repo})
  expect("a git work tree" "${epoch}" 1700000001)
else()
  message(SEND_ERROR "no git to make a work tree with")
endif()

# The caller's SOURCE_DATE_EPOCH wins over both; one that is not a number is passed over.
set(ENV{SOURCE_DATE_EPOCH} 1234567890)
vantorel_source_date(epoch origin ${tree})
expect("SOURCE_DATE_EPOCH" "${epoch}" 1234567890)
set(ENV{SOURCE_DATE_EPOCH} "12 34")
vantorel_source_date(epoch origin ${repo})
expect("a SOURCE_DATE_EPOCH that is not a number" "${epoch}" 1700000001)

file(REMOVE_RECURSE ${WORK})
