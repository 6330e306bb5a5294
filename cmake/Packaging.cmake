# Installation and the Debian package.
include(GNUInstallDirs)

# The lower-case name most users type.
install(CODE "file(CREATE_LINK TSUKIMI3.SCR \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tsukimi3\" SYMBOLIC)")
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tsukimi3.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tsukimi3_64.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps
    RENAME tsukimi3.xpm)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/xscreensaver.example ${PROJECT_SOURCE_DIR}/README.md
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tsukimi3)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tsukimi3)
set(CPACK_PACKAGE_VERSION 1.00)
set(CPACK_PACKAGE_VENDOR "TSUKIMI3 developers")
set(CPACK_PACKAGE_CONTACT "TSUKIMI3 developers <tsukimi3@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ: picture slide-show screen saver with music")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Picture slide-show screen saver with background music
 Two pictures (BMP, DIB, WMF, ICO, CUR) glide across the screen between
 small star icons over a plain or graded background, while WAV and MIDI
 files play. Runs in its own window or inside xscreensaver, and as a
 locker command for xautolock or xss-lock.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic, fonts-ipafont-mincho, timgm6mb-soundfont | sf3-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xautolock | xss-lock")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
