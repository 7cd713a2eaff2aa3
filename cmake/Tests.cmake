# One test program per folder of tests/; every test runs with its own temporary HOME (the main
# of tests/support/main), and the window folders refuse any display but the private one.
find_package(GTest REQUIRED)
include(GoogleTest)
# Loopback HTTP(S) servers standing in for the AI services.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Test code is built for compile speed: its cost is in gtest's and nlohmann-json's templates,
# which optimisation triples; line tables still give readable failure stacks.
set(QOVA_TEST_OPTIONS -O0 -g1)

file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(qova_test_support STATIC ${support_sources})
target_include_directories(qova_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(qova_test_support PUBLIC GTest::gtest GTest::gmock fmt::fmt)
target_compile_options(qova_test_support PUBLIC ${QOVA_TEST_OPTIONS})
target_compile_definitions(qova_test_support PRIVATE
  QOVA_BINARY="$<TARGET_FILE:qova-memo>" QOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# Object libraries: their files are linked whole, so the display condition registers itself.
add_library(qova_test_main OBJECT ${CMAKE_SOURCE_DIR}/tests/support/main/main.cpp)
target_link_libraries(qova_test_main PUBLIC qova_test_support)
add_library(qova_test_ecran OBJECT ${CMAKE_SOURCE_DIR}/tests/support/main/ecran_exige.cpp)
target_link_libraries(qova_test_ecran PUBLIC qova_test_support)

function(qova_test_folder FOLDER)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${FOLDER}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "tests_${FOLDER}")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE qova_test_main qova_test_support ${ARGN})
  # Window and end-to-end tests use the shared display's focus and drive the real pointer
  # and keyboard: two of them at once would type into or click each other's windows.
  set(serial FALSE)
  if(FOLDER STREQUAL "e2e" OR FOLDER STREQUAL "ui")
    set(serial TRUE)
    target_link_libraries(${name} PRIVATE qova_test_ecran)
  endif()
  # Labelled by folder, so that a run can take or leave a whole program's tests.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QOVA_SHARE_DIR=${CMAKE_SOURCE_DIR}/share" RUN_SERIAL ${serial}
    LABELS ${FOLDER})
endfunction()

qova_test_folder(core qova_core)
# A writer the core tests start as several real processes on one database file.
add_executable(qova_core_ecrivain ${CMAKE_SOURCE_DIR}/tests/core/outils/ecrivain.cpp)
target_link_libraries(qova_core_ecrivain PRIVATE qova_core)
qova_instrument(qova_core_ecrivain)
if(TARGET tests_core)
  add_dependencies(tests_core qova_core_ecrivain)
  target_compile_definitions(tests_core PRIVATE
    QOVA_ECRIVAIN="$<TARGET_FILE:qova_core_ecrivain>")
endif()
qova_test_folder(etat qova_core)
qova_test_folder(analyser qova_core)
qova_test_folder(i18n qova_i18n)
qova_test_folder(platform qova_platform PkgConfig::GIO)
qova_test_folder(app qova_app PkgConfig::HTTPLIB PkgConfig::ARCHIVE OpenSSL::Crypto)
qova_test_folder(cli qova_app)
# The settings tests drive the AI tab with the real providers, given as the controller gives them.
# GLib itself checks when the window may skip composing text.
qova_test_folder(ui qova_ui qova_ai qova_app PkgConfig::HTTPLIB PkgConfig::ARCHIVE OpenSSL::Crypto PkgConfig::GLIB)
if(TARGET tests_ui AND QOVA_TK_PRIVE)
  # One window test reads Tk's own record of the focus, which the toolkit layer mends.
  target_include_directories(tests_ui PRIVATE ${QOVA_TK_PRIVE})
endif()
qova_test_folder(ai qova_ai qova_i18n PkgConfig::HTTPLIB PkgConfig::ARCHIVE OpenSSL::Crypto)
qova_test_folder(speech qova_speech PkgConfig::HTTPLIB PkgConfig::ARCHIVE OpenSSL::Crypto)

qova_test_folder(sync qova_sync PkgConfig::HTTPLIB)
# End-to-end tests drive the built program; they only need it built first.
qova_test_folder(e2e qova_ai PkgConfig::HTTPLIB PkgConfig::ARCHIVE OpenSSL::Crypto)
if(TARGET tests_e2e)
  # The installation test installs the build tree: everything the install rules copy.
  add_dependencies(tests_e2e qova-memo qova-documentation)
endif()
foreach(t tests_app tests_cli)
  if(TARGET ${t})
    add_dependencies(${t} qova-memo)
  endif()
endforeach()
# Preloaded into the program's processes by the tests of a store shared between processes: it
# reports a file closed while the process holds SQLite's locks on it. Not sanitized itself: it
# only watches the program.
add_library(qova_sonde_verrous MODULE ${CMAKE_SOURCE_DIR}/tests/support/sonde/fermetures_sous_verrou.cpp)
set_property(TARGET qova_sonde_verrous PROPERTY LINK_OPTIONS "")
target_link_libraries(qova_sonde_verrous PRIVATE ${CMAKE_DL_LIBS})
if(TARGET tests_cli)
  add_dependencies(tests_cli qova_sonde_verrous)
  target_compile_definitions(tests_cli PRIVATE
    QOVA_SONDE_VERROUS="$<TARGET_FILE:qova_sonde_verrous>")
endif()

# The desktop entry and the AppStream metadata, as the desktop and software centres read them.
add_test(NAME desktop_entry_valide
  COMMAND desktop-file-validate ${CMAKE_SOURCE_DIR}/packaging/qova-memo.desktop)
add_test(NAME metainfo_valide COMMAND appstreamcli validate --no-net
  ${CMAKE_SOURCE_DIR}/packaging/example.qova_tech.qova_memo.metainfo.xml)
# The engine and settings tests run the real Vosk library, found beside them as beside the
# program.
foreach(essais tests_speech tests_ui)
  if(TARGET ${essais})
    add_dependencies(${essais} qova-vosk)
  endif()
endforeach()
