# Builds one probe target and checks the outcome: "refused" wants the compiler to find no such header, "compiles"
# wants the build to succeed.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECT STREQUAL "refused")
  if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} compiled: an include against the direction of the libraries got through")
  endif()
  if(NOT output MATCHES "No such file or directory|file not found")
    message(FATAL_ERROR "${TARGET} failed, but not for a header out of reach:\n${output}")
  endif()
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "${TARGET} did not compile:\n${output}")
endif()
