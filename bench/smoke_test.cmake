# Keeps the generator and the benchmark working: a tiny plant, every action once and a few job loops. It
# asserts that both programs succeed and that the table has a row for every action; it times nothing.
set(plant "${WORK_DIR}/smoke-plant.db")
execute_process(COMMAND "${MAKE_PLANT}" "${plant}" --years 1 --scale 0.01
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "make-plant failed (${code}):\n${out}\n${err}")
endif()
execute_process(COMMAND "${PANEL_BENCH}" "${plant}" --reps 1 --job-loops 3
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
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
foreach(action IN LISTS actions)
  string(FIND "${out}" "| ${action} |" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no row for \"${action}\"")
  endif()
endforeach()
string(FIND "${out}" "kB per job loop (loops 2 to 3)" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the memory mode printed no line for its last loop")
endif()
file(REMOVE "${plant}" "${plant}-wal" "${plant}-shm")
