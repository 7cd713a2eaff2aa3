# The sanitizer options (empty in a normal build) for a target of the program's own code.
function(qova_instrument TARGET)
  target_compile_options(${TARGET} PRIVATE ${QOVA_SANITIZER_OPTIONS})
endfunction()

# Each function in a section of its own, so that the module's --gc-sections drops every
# function nothing calls. The Windows program gains nothing.
function(qova_sections_par_fonction TARGET)
  if(NOT WIN32)
    target_compile_options(${TARGET} PRIVATE -ffunction-sections)
  endif()
endfunction()

# One static library per source folder: adding a file to a folder needs no CMake edit.
# Files directly in DIR belong to the library, and those of the sub-folders named after
# SOUS_DOSSIERS (last, as it takes every argument after it); other sub-folders have libraries
# of their own. The other arguments are the libraries it links. A folder with no source yet still gets a static library, so that
# libraries naming each other (a cycle CMake only allows between static libraries) link from
# the first day.
function(qova_folder_library NAME DIR)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOUS_DOSSIERS")
  set(motifs ${CMAKE_SOURCE_DIR}/${DIR}/*.cpp)
  foreach(sous_dossier ${arg_SOUS_DOSSIERS})
    list(APPEND motifs ${CMAKE_SOURCE_DIR}/${DIR}/${sous_dossier}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${motifs})
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  # Code for one operating system lives in files named after it: the build takes the ones of
  # the system it builds for, and no source tests which system it is compiled on.
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_linux\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  if(NOT sources)
    set(placeholder ${CMAKE_BINARY_DIR}/empty/${NAME}.cpp)
    file(WRITE ${placeholder} "")
    set(sources ${placeholder})
  endif()
  add_library(${NAME} STATIC ${sources})
  target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${NAME} PUBLIC Threads::Threads ${arg_UNPARSED_ARGUMENTS})
  qova_instrument(${NAME})
  qova_sections_par_fonction(${NAME})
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
