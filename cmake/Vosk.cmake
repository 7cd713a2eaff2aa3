# The Vosk speech library, fetched and checked by scripts/fetch-vosk.sh (Debian has none), is
# copied beside the desktop module, the program's private library folder, where the engine
# looks first: the build tree runs as installed, tests included. Without it the build goes on
# and the Vosk engine reads as not installed.
set(QOVA_VOSK_DIR "${CMAKE_SOURCE_DIR}/.cache/deps/vosk-0.3.39" CACHE PATH
  "Folder holding the Vosk libraries (scripts/fetch-vosk.sh)")
if(WIN32)
  set(QOVA_VOSK_FICHIERS libvosk.dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
  set(QOVA_VOSK_DESTINATION bin)
else()
  set(QOVA_VOSK_FICHIERS libvosk.so)
  set(QOVA_VOSK_DESTINATION lib/qova-memo)
endif()

set(QOVA_VOSK_COPIES)
foreach(fichier IN LISTS QOVA_VOSK_FICHIERS)
  if(NOT EXISTS "${QOVA_VOSK_DIR}/${fichier}")
    message(WARNING "${QOVA_VOSK_DIR}/${fichier} missing (scripts/fetch-vosk.sh): "
      "the Vosk dictation engine will not be available")
    set(QOVA_VOSK_COPIES)
    break()
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${fichier}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QOVA_VOSK_DIR}/${fichier} ${CMAKE_BINARY_DIR}/${fichier}
    DEPENDS ${QOVA_VOSK_DIR}/${fichier} VERBATIM)
  list(APPEND QOVA_VOSK_COPIES ${CMAKE_BINARY_DIR}/${fichier})
endforeach()
if(QOVA_VOSK_COPIES)
  add_custom_target(qova-vosk ALL DEPENDS ${QOVA_VOSK_COPIES})
  install(PROGRAMS ${QOVA_VOSK_COPIES} DESTINATION ${QOVA_VOSK_DESTINATION})
else()
  add_custom_target(qova-vosk)
endif()
