# Installation and the Debian package.
include(GNUInstallDirs)

# The AppStream component id (TSUKIMI3_APP_ID, set beside the install
# folders); the desktop entry and the metainfo file are named after it, as
# desktop software centres expect.
set(TSUKIMI3_PACKAGE_MAINTAINER "TSUKIMI3 developers <tsukimi3@tsukimi3.invalid>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

find_program(TSUKIMI3_GZIP gzip REQUIRED)
set(TSUKIMI3_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(TSUKIMI3_STAGED ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${TSUKIMI3_STAGED})

# The manual page and the changelog, compressed the Debian way: the most,
# and without a name or a time stamp inside.
configure_file(${TSUKIMI3_PACKAGING}/changelog.in ${TSUKIMI3_STAGED}/changelog @ONLY)
# The copyright file carries the licence of LICENSE, as the copyright format
# wants it: the permission text with every line one space in, an empty line
# as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE TSUKIMI3_LICENSE_TEXT)
string(FIND "${TSUKIMI3_LICENSE_TEXT}" "Permission is hereby granted" permission)
string(SUBSTRING "${TSUKIMI3_LICENSE_TEXT}" ${permission} -1 TSUKIMI3_LICENSE_TEXT)
string(STRIP "${TSUKIMI3_LICENSE_TEXT}" TSUKIMI3_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" TSUKIMI3_LICENSE_TEXT "${TSUKIMI3_LICENSE_TEXT}")
string(REPLACE "\n" "\n " TSUKIMI3_LICENSE_TEXT " ${TSUKIMI3_LICENSE_TEXT}")
configure_file(${TSUKIMI3_PACKAGING}/copyright.in ${TSUKIMI3_STAGED}/copyright @ONLY)
configure_file(${TSUKIMI3_PACKAGING}/tsukimi3.metainfo.xml.in
    ${TSUKIMI3_STAGED}/${TSUKIMI3_APP_ID}.metainfo.xml @ONLY)
add_custom_command(OUTPUT ${TSUKIMI3_STAGED}/tsukimi3.1.gz ${TSUKIMI3_STAGED}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${TSUKIMI3_PACKAGING}/tsukimi3.1 ${TSUKIMI3_STAGED}/tsukimi3.1
    COMMAND ${TSUKIMI3_GZIP} -9nf ${TSUKIMI3_STAGED}/tsukimi3.1
    COMMAND ${CMAKE_COMMAND} -E copy ${TSUKIMI3_STAGED}/changelog ${TSUKIMI3_STAGED}/changelog.copy
    COMMAND ${TSUKIMI3_GZIP} -9nf ${TSUKIMI3_STAGED}/changelog.copy
    COMMAND ${CMAKE_COMMAND} -E rename ${TSUKIMI3_STAGED}/changelog.copy.gz ${TSUKIMI3_STAGED}/changelog.gz
    DEPENDS ${TSUKIMI3_PACKAGING}/tsukimi3.1 ${TSUKIMI3_STAGED}/changelog
    COMMENT "Compressing the manual page and the changelog"
    VERBATIM)

# The icon in the hicolor theme, at the usual sizes, from the window icon's
# pixel art (drawn at each size up to 64 pixels by tools/icons/make_icons.py),
# by tools/icons' tsukimi3_hicolor_icons.
set(TSUKIMI3_ICON_ART)
foreach(art tsukimi3_16 tsukimi3_22 tsukimi3_24 tsukimi3 tsukimi3_48 tsukimi3_64)
    list(APPEND TSUKIMI3_ICON_ART ${PROJECT_SOURCE_DIR}/resources/icons/${art}.xpm)
endforeach()
set(TSUKIMI3_HICOLOR_ICONS)
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND TSUKIMI3_HICOLOR_ICONS ${TSUKIMI3_STAGED}/hicolor/${size}x${size}/apps/tsukimi3.png)
endforeach()
add_custom_command(OUTPUT ${TSUKIMI3_HICOLOR_ICONS}
    COMMAND tsukimi3_hicolor_icons ${TSUKIMI3_STAGED}/hicolor ${TSUKIMI3_ICON_ART}
    DEPENDS tsukimi3_hicolor_icons ${TSUKIMI3_ICON_ART}
    COMMENT "Drawing the hicolor icons"
    VERBATIM)
add_custom_target(package_files ALL DEPENDS ${TSUKIMI3_STAGED}/tsukimi3.1.gz ${TSUKIMI3_STAGED}/changelog.gz
    ${TSUKIMI3_HICOLOR_ICONS})

# A stripped program also loses the compiler's note, as Debian's own strip does.
if(CMAKE_OBJCOPY)
    foreach(program TSUKIMI3.SCR tsukimi3-idle)
        install(CODE "if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    endforeach()
endif()

# The lower-case name most users type, for the program and its manual page.
install(CODE "file(CREATE_LINK TSUKIMI3.SCR \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tsukimi3\" SYMBOLIC)")
install(FILES ${TSUKIMI3_STAGED}/tsukimi3.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(page TSUKIMI3.SCR tsukimi3-idle)
    install(CODE "file(CREATE_LINK tsukimi3.1.gz \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/${page}.1.gz\" SYMBOLIC)")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tsukimi3.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    RENAME ${TSUKIMI3_APP_ID}.desktop)
install(FILES ${TSUKIMI3_STAGED}/${TSUKIMI3_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${TSUKIMI3_STAGED}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/xscreensaver.example ${PROJECT_SOURCE_DIR}/README.md
    ${TSUKIMI3_STAGED}/copyright ${TSUKIMI3_STAGED}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tsukimi3)
# The idle host's start with the session, both off until the user turns one
# on: the systemd user unit (systemctl --user enable --now tsukimi3-idle),
# and the XDG autostart entry for sessions without systemd (Hidden=true).
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tsukimi3-idle.service DESTINATION lib/systemd/user)
set(TSUKIMI3_AUTOSTART /etc/xdg/autostart)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tsukimi3-idle.desktop DESTINATION ${TSUKIMI3_AUTOSTART})
file(WRITE ${TSUKIMI3_STAGED}/conffiles "${TSUKIMI3_AUTOSTART}/tsukimi3-idle.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${TSUKIMI3_STAGED}/conffiles)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tsukimi3)
set(CPACK_PACKAGE_VERSION 1.00)
set(CPACK_PACKAGE_VENDOR "TSUKIMI3 developers")
set(CPACK_PACKAGE_CONTACT "${TSUKIMI3_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TSUKIMI3_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ: picture slide-show screen saver with music")
# The extended description, as plain lines: CPack puts the summary above it
# and indents every line by the one space of a folded paragraph.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two pictures (BMP, DIB, WMF, ICO, CUR) glide across the screen between
small star icons over a plain or graded background, while WAV and MIDI
files play. Runs in its own windows or inside xscreensaver, as the
command of an idle daemon such as xautolock, xss-lock or swayidle, or
from its own idle host tsukimi3-idle on GNOME, KDE Plasma, sway and
plain X11 sessions.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic, fonts-ipafont-mincho, timgm6mb-soundfont | sf3-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xautolock | xss-lock | swayidle")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
