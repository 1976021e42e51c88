# cmake -DTREE=... -DSCRIPT=.../source-date.cmake -P source_date_probe.cmake: the time of TREE, in
# a process of its own, so that a test can see the run stop.
include(${SCRIPT})
unset(ENV{SOURCE_DATE_EPOCH})
vantorel_source_date(epoch origin ${TREE})
message("${epoch}")
