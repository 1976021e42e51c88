include_guard(GLOBAL)

# vantorel_source_date(<epoch-var> <origin-var> <source-dir>)
# The time a release is stamped with, in seconds since 1970 (UTC), so that the same source gives
# the same bytes whenever it is built: the SOURCE_DATE_EPOCH of the environment if the caller set
# one, else the time of the commit the tree is at, else (a tree without its history) midnight UTC
# of the newest release's date in CHANGELOG.md: read from the text, since copies and checkouts
# do not keep files' times. <origin-var> says which of the three it was, for the build's messages.
# The days from 1970-01-01 to a date of the Gregorian calendar from 1970 on: days are counted
# in eras of 400 years starting on 1 March, which puts the leap day last.
function(_vantorel_days_since_1970 out_var year month day)
  math(EXPR y "${year}")
  if(month LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${month} + 9")
  else()
    math(EXPR m "${month} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${m} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out_var} ${days} PARENT_SCOPE)
endfunction()

function(vantorel_source_date epoch_var origin_var source_dir)
  if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(${epoch_var} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    set(${origin_var} "SOURCE_DATE_EPOCH" PARENT_SCOPE)
    return()
  endif()
  find_program(VANTOREL_GIT git)
  if(VANTOREL_GIT)
    # Only the source's own history counts: a source unpacked inside some other work tree would
    # otherwise take that tree's last commit.
    execute_process(COMMAND ${VANTOREL_GIT} -C ${source_dir} rev-parse --show-toplevel
                    OUTPUT_VARIABLE top ERROR_QUIET RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(out "")
    if(rc EQUAL 0 AND NOT top STREQUAL "")
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${source_dir}" here)
      if(top STREQUAL here)
        execute_process(COMMAND ${VANTOREL_GIT} -C ${source_dir} log -1 --format=%ct
                        OUTPUT_VARIABLE out ERROR_QUIET RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
      endif()
    endif()
    if(rc EQUAL 0 AND out MATCHES "^[0-9]+$")
      set(${epoch_var} "${out}" PARENT_SCOPE)
      set(${origin_var} "the last commit" PARENT_SCOPE)
      return()
    endif()
  endif()
  if(EXISTS ${source_dir}/CHANGELOG.md)
    file(STRINGS ${source_dir}/CHANGELOG.md heads REGEX "^## \\[[0-9][^]]*\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]")
    if(heads)
      list(GET heads 0 head)
      string(REGEX MATCH "([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" date "${head}")
      _vantorel_days_since_1970(days ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
      math(EXPR out "${days} * 86400")
      set(${epoch_var} "${out}" PARENT_SCOPE)
      set(${origin_var} "the date of the newest release in CHANGELOG.md" PARENT_SCOPE)
      return()
    endif()
  endif()
  message(FATAL_ERROR "No time to stamp the release with: no SOURCE_DATE_EPOCH, no git history, "
                      "no dated release in CHANGELOG.md")
endfunction()
