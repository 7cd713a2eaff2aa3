# What `cmake --install` lays out under the prefix. The program finds its module and resources
# from its own place (bin/ → ../lib/qova-memo, ../share/qova-memo), so these three folders keep
# fixed names relative to each other whatever the prefix.
set(QOVA_RESSOURCES share/qova-memo)

install(TARGETS qova-memo RUNTIME DESTINATION bin)
if(NOT WIN32)
  install(TARGETS qova-memo-bureau qova-memo-dbus LIBRARY DESTINATION lib/qova-memo)
endif()

# The program's own resources: translations, the handwriting font (its licence goes to the
# copyright file), and the icons it shows in its window, notifications and tray.
install(DIRECTORY share/i18n DESTINATION ${QOVA_RESSOURCES})
install(DIRECTORY share/fonts DESTINATION ${QOVA_RESSOURCES} FILES_MATCHING PATTERN "*.ttf")
set(QOVA_TAILLES_ICONES 16 24 32 48 64 128 256 512)
foreach(taille IN LISTS QOVA_TAILLES_ICONES)
  install(FILES share/icons/qova-memo-${taille}.png DESTINATION ${QOVA_RESSOURCES}/icons)
  # The desktop's icon theme, where launchers and the autostart entry look "qova-memo" up.
  install(FILES share/icons/qova-memo-${taille}.png
    DESTINATION share/icons/hicolor/${taille}x${taille}/apps RENAME qova-memo.png)
endforeach()
if(WIN32)
  install(FILES share/icons/qova-voro.ico DESTINATION ${QOVA_RESSOURCES}/icons)
endif()

# Desktop integration.
install(FILES packaging/qova-memo.desktop DESTINATION share/applications)
install(FILES packaging/example.qova_tech.qova_memo.metainfo.xml DESTINATION share/metainfo)
install(FILES packaging/qova-memo.bash-completion
  DESTINATION share/bash-completion/completions RENAME qova-memo)

# Manual page and documentation files, compressed as Debian wants them (-n: no time stamp,
# so that two builds give the same files).
set(QOVA_PAGE_MANUEL ${CMAKE_BINARY_DIR}/paquet/qova-memo.1.gz)
set(QOVA_CHANGELOG ${CMAKE_BINARY_DIR}/paquet/changelog.gz)
add_custom_command(OUTPUT ${QOVA_PAGE_MANUEL} ${QOVA_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/paquet
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/qova-memo.1 > ${QOVA_PAGE_MANUEL}
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${QOVA_CHANGELOG}
  DEPENDS packaging/qova-memo.1 packaging/changelog
  VERBATIM)
add_custom_target(qova-documentation ALL DEPENDS ${QOVA_PAGE_MANUEL} ${QOVA_CHANGELOG})
install(FILES ${QOVA_PAGE_MANUEL} DESTINATION share/man/man1)

# The copyright file carries the font's licence, taken from the file shipped beside the font
# (Debian's format: each line indented, empty lines as " .").
file(READ share/fonts/OFL-PatrickHand.txt QOVA_OFL)
string(REGEX REPLACE "\n+$" "" QOVA_OFL "${QOVA_OFL}")
string(REPLACE "\n" "\n " LICENCE_OFL " ${QOVA_OFL}")
string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" LICENCE_OFL "${LICENCE_OFL}")
string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" LICENCE_OFL "${LICENCE_OFL}")
configure_file(packaging/copyright.in ${CMAKE_BINARY_DIR}/paquet/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/paquet/copyright ${QOVA_CHANGELOG} DESTINATION share/doc/qova-memo)
