# Keeps the generator and the benchmark working: a tiny plant, every action once and a few job loops. It
# asserts that both programs succeed and that the table has a row for every action; it times nothing.
# With SERVER_DIR (the folder of the suite's PostgreSQL server) the bench copies the plant into that server and
# works the actions there too, directly and through its relay at 1 and 10 ms of lag: then every action needs a row
# in the table of every run and its times at every lag side by side, and a save a count of its transaction's begin
# and commit among its round trips and of what went over the wire.
if(DEFINED SERVER_DIR)
  set(plant "${WORK_DIR}/smoke-plant-server.db")
  set(server_option --server "${SERVER_DIR}")
  set(job_loops 0)
else()
  set(plant "${WORK_DIR}/smoke-plant.db")
  set(server_option)
  set(job_loops 3)
endif()
execute_process(COMMAND "${MAKE_PLANT}" "${plant}" --years 1 --scale 0.01
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "make-plant failed (${code}):\n${out}\n${err}")
endif()
execute_process(COMMAND "${PANEL_BENCH}" "${plant}" --reps 1 --job-loops ${job_loops} ${server_option}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
file(REMOVE "${plant}" "${plant}-wal" "${plant}-shm")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "panel-bench failed (${code}):\n${err}")
endif()
# Every action's statements replay bare as its floor, the saves' too (each run with a receipt of its own).
string(FIND "${err}" "panel-bench: floor of " at)
if(NOT at EQUAL -1)
  string(SUBSTRING "${err}" ${at} -1 failed)
  message(FATAL_ERROR "a floor did not run:\n${failed}")
endif()
set(actions
  "list refresh: all orders" "list refresh: process button" "list refresh: equipment button" "back to the list"
  "row click on the list" "job start (1 material)" "job start (23 materials)" "running screen open (1 material)"
  "running screen open (23 materials)" "good count save (1 material)" "good count save (23 materials)"
  "defect save (1 material)" "defect save (23 materials)" "downtime save" "worker count save"
  "lot proposal (1 material)" "lot proposal (23 materials)" "job end (1 material)" "job end (23 materials)"
  "inspection screen open" "inspection save" "inspection save, stored inspection" "work order entry save"
  "work order cancel")

# The part of the output from `heading` to the next heading of its level (to the end without `heading`).
function(section heading result)
  set(part "${out}")
  if(NOT heading STREQUAL "")
    string(FIND "${part}" "${heading}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "no section \"${heading}\"")
    endif()
    string(SUBSTRING "${part}" ${at} -1 part)
    string(LENGTH "${heading}\n" skip)
    string(SUBSTRING "${part}" ${skip} -1 rest)
    string(FIND "${rest}" "\n## " end)
    if(NOT end EQUAL -1)
      string(SUBSTRING "${rest}" 0 ${end} part)
    endif()
  endif()
  set(${result} "${part}" PARENT_SCOPE)
endfunction()

if(DEFINED SERVER_DIR)
  set(tables "## On SQLite" "## On the PostgreSQL server" "## On the PostgreSQL server at 1 ms of lag"
             "## On the PostgreSQL server at 10 ms of lag" "## SQLite and the server side by side")
else()
  set(tables "")
endif()
foreach(heading IN LISTS tables)
  section("${heading}" table)
  foreach(action IN LISTS actions)
    string(FIND "${table}" "| ${action} |" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "no row for \"${action}\" ${heading}")
    endif()
  endforeach()
endforeach()

if(DEFINED SERVER_DIR)
  # A save of one statement: the statement and the save's receipt, its transaction's begin and its commit, as the
  # session's observers count them (statements, transactions, round trips, on the wire). On SQLite each is a call of
  # its own; the server gets the receipt and the statement in one request, with the begin, then the commit.
  section("## On SQLite" table)
  if(NOT table MATCHES "\\| worker count save \\|[^\n]*\\| 2 \\| 1 \\| 4 \\|\n")
    message(FATAL_ERROR "the worker count save on SQLite is not two statements, one transaction, four round trips")
  endif()
  section("## On the PostgreSQL server" table)
  if(NOT table MATCHES "\\| worker count save \\|[^\n]*\\| 2 \\| 1 \\| 2 \\| ([0-9]+) \\|\n")
    message(FATAL_ERROR "the worker count save on the server is not two statements, one transaction, two round trips")
  endif()
  # What the wire carried is what the session sent.
  if(NOT CMAKE_MATCH_1 EQUAL 2)
    message(FATAL_ERROR "the worker count save sent ${CMAKE_MATCH_1} requests over the wire, not its two")
  endif()

  # Side by side: SQLite's p95, floor and database part, the round trips and the wire, then the server's median /
  # p95 at 0, 1 and 10 ms of lag for every action.
  section("## SQLite and the server side by side" table)
  if(NOT table MATCHES "\\| on the wire \\| server median/p95 at 0 ms \\| at 1 ms \\| at 10 ms \\|\n")
    message(FATAL_ERROR "the side-by-side table has no columns for 0, 1 and 10 ms of lag")
  endif()
  foreach(action IN LISTS actions)
    string(FIND "${table}" "| ${action} |" at)
    string(SUBSTRING "${table}" ${at} -1 row)
    string(FIND "${row}" "\n" end)
    string(SUBSTRING "${row}" 0 ${end} row)
    # (CMake's expressions have no counted repeats.)
    set(number " [0-9.]+ \\|")
    set(times " [0-9.]+ / [0-9.]+ \\|")
    if(NOT row MATCHES "^\\|[^|]+\\|${number}${number}${number}${number}${number}${times}${times}${times}$")
      message(FATAL_ERROR "no times at every lag for \"${action}\": ${row}")
    endif()
  endforeach()
  # A save waits at least for its statements and its commit: at 10 ms of lag per round trip, 20 ms or more.
  string(REGEX MATCH "\\| worker count save \\|[^\n]*\\| ([0-9.]+) / [0-9.]+ \\|\n" row "${table}")
  if(CMAKE_MATCH_1 LESS 20)
    message(FATAL_ERROR "the worker count save took ${CMAKE_MATCH_1} ms at 10 ms of lag: the lag did not hold it")
  endif()
else()
  string(FIND "${out}" "kB per job loop (loops 2 to 3)" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the memory mode printed no line for its last loop")
  endif()
endif()
