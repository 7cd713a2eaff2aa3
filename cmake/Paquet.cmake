# The Debian package made by CPack from the install rules (scripts/package.sh). Its
# dependencies are read from the shared libraries the program and its module link to
# (dpkg-shlibdeps); what is only started or looked up at run time is recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qova-memo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR QOVA-TECH)
set(CPACK_PACKAGE_CONTACT "QOVA-TECH <support@qova-tech.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://qova-tech.example/voro/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Opened on first use rather than linked (the module's weight at start), so dpkg-shlibdeps
# cannot see them; libcurl's global set-up is thread-safe from 7.84 on, which first use needs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libcurl4 (>= 7.84.0), libssl3, libarchive13, libcanberra0, libsecret-1-0")
# Links open in the browser through xdg-open; the window's symbols come from a colour emoji
# font; the alarm plays the sound theme's "alarm-clock-elapsed"; dictation records through
# arecord, or PortAudio when a device is chosen.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "xdg-utils, fonts-noto-color-emoji, sound-theme-freedesktop, alsa-utils, libportaudio2")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "reminder memo that stays on the desktop\n\
QOVA Zozo keeps a small yellow note window on the desktop that shows at once\n\
what is ringing now, what is scheduled and the notes without a time. A\n\
sentence such as 'appeler Jean dans 10 min', 'tomorrow at 3pm' or\n\
'mañana a las 15h' is split into the task and its time; at the due time the\n\
window comes back above the other windows and flashes until the reminder is\n\
done, snoozed or deleted.\n\
.\n\
Reminders are kept in a local SQLite database. An AI provider can help with\n\
the expressions the built-in analyser cannot settle, and a command line\n\
creates, lists and exports reminders.")

include(CPack)
