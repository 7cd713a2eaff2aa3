# The sanitizer options (empty in a normal build) for a target of the program's own code.
function(qova_instrument TARGET)
  target_compile_options(${TARGET} PRIVATE ${QOVA_SANITIZER_OPTIONS})
endfunction()

# Each function in a section of its own, and at link time the functions the window runs
# (cmake/code-fenetre.ld, written by scripts/write-window-code-order.sh) placed together at the
# head of .text: the kernel maps 64 kB around each page fault, so code the window never runs
# stays out of memory. The list goes into the linker's own default script for this kind of
# output (one .text, as debuggers and valgrind expect). The Windows program gains nothing.
function(qova_window_code_first TARGET)
  if(WIN32)
    return()
  endif()
  target_compile_options(${TARGET} PRIVATE -ffunction-sections)
  get_target_property(type ${TARGET} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    return()
  endif()
  # The default script depends on the kind of output and on the -z options (LDFLAGS included).
  if(type STREQUAL "MODULE_LIBRARY")
    separate_arguments(options UNIX_COMMAND "-shared ${CMAKE_SHARED_MODULE_LINKER_FLAGS}")
  else()
    separate_arguments(options UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
  endif()
  get_target_property(liaison ${TARGET} LINK_OPTIONS)
  list(FILTER liaison INCLUDE REGEX "^-Wl,-z,")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${options} ${liaison} -Wl,--verbose
    -o ${CMAKE_BINARY_DIR}/defaut-${TARGET} -x c++ /dev/null OUTPUT_VARIABLE sortie ERROR_QUIET)
  file(REMOVE ${CMAKE_BINARY_DIR}/defaut-${TARGET})
  string(REGEX MATCH "\n=+\n(.*)\n=+\n" script "${sortie}")
  set(ordre ${CMAKE_SOURCE_DIR}/cmake/code-fenetre.ld)
  string(REPLACE "*(.text.hot .text.hot.*)" "*(.text.hot .text.hot.*)\n    INCLUDE \"${ordre}\""
    script "${CMAKE_MATCH_1}")
  if(NOT script MATCHES "INCLUDE")
    message(FATAL_ERROR "no .text.hot in the linker's default script for ${TARGET}")
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/${TARGET}.ld "${script}\n")
  target_link_options(${TARGET} PRIVATE -Wl,-T,${CMAKE_BINARY_DIR}/${TARGET}.ld)
  set_property(TARGET ${TARGET} APPEND PROPERTY LINK_DEPENDS ${ordre})
endfunction()

# One static library per source folder: adding a file to a folder needs no CMake edit.
# Files directly in DIR belong to the library; sub-folders have libraries of their own.
# A folder with no source yet still gets a static library, so that libraries naming each
# other (a cycle CMake only allows between static libraries) link from the first day.
function(qova_folder_library NAME DIR)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  if(NOT sources)
    set(placeholder ${CMAKE_BINARY_DIR}/empty/${NAME}.cpp)
    file(WRITE ${placeholder} "")
    set(sources ${placeholder})
  endif()
  add_library(${NAME} STATIC ${sources})
  target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${NAME} PUBLIC Threads::Threads ${ARGN})
  qova_instrument(${NAME})
  qova_window_code_first(${NAME})
endfunction()

# The run-time name (SONAME) of the shared library LIBRARY, for a library opened with dlopen.
function(qova_soname VAR LIBRARY)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE entetes
    COMMAND_ERROR_IS_FATAL ANY)
  if(NOT entetes MATCHES "SONAME +([^\n]+)")
    message(FATAL_ERROR "no SONAME in ${LIBRARY}")
  endif()
  set(${VAR} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
