# Keeps the generator and the benchmark working: a tiny plant, every action once and a few job loops. It
# asserts that both programs succeed and that the table has a row for every action; it times nothing.
# With SERVER_DIR (the folder of the suite's PostgreSQL server) the bench copies the plant into that server and
# works the actions there too: then every action needs a row in the table of both runs, and a save a count of
# its transaction's begin and commit among its round trips and of what went over the wire.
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
  set(tables "## On SQLite" "## On the PostgreSQL server" "## SQLite and the server side by side")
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
  # A save of one statement: the statement and the save's receipt, its transaction's begin and its commit, on both
  # databases; over the wire at least those four requests (statements, transactions, round trips, on the wire).
  section("## On SQLite" table)
  if(NOT table MATCHES "\\| worker count save \\|[^\n]*\\| 2 \\| 1 \\| 4 \\|\n")
    message(FATAL_ERROR "the worker count save on SQLite is not two statements, one transaction, four round trips")
  endif()
  section("## On the PostgreSQL server" table)
  if(NOT table MATCHES "\\| worker count save \\|[^\n]*\\| 2 \\| 1 \\| 4 \\| ([0-9]+) \\|\n")
    message(FATAL_ERROR "the worker count save on the server is not two statements, one transaction, four round trips")
  endif()
  if(CMAKE_MATCH_1 LESS 3)
    message(FATAL_ERROR "the worker count save sent ${CMAKE_MATCH_1} requests over the wire, fewer than it made")
  endif()
else()
  string(FIND "${out}" "kB per job loop (loops 2 to 3)" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the memory mode printed no line for its last loop")
  endif()
endif()
