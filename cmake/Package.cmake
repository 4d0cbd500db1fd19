# What `cmake --install` puts on a desktop and what `cpack -G DEB` packs: the
# program, its launcher, the icons of every hicolor size, the AppStream metainfo,
# the manual page, the licence and the package's own copyright and changelog.
# The package keeps the install prefix of the build (configure with
# -DCMAKE_INSTALL_PREFIX=/usr for a Debian package), because the program knows an
# installed copy by the folder it was built to be installed in.

set(VOSTEL_DOCS_URL "https://vostel.invalid/docs/"
    CACHE STRING "Where the screenshots of docs/ are published, with the trailing slash")
set(VOSTEL_MAINTAINER "The Vostel developers <developers@vostel.invalid>"
    CACHE STRING "The Debian package's maintainer, a name and an e-mail address")

install(TARGETS vostel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/res/desktop/vostel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN ITEMS 16 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/res/icons/hicolor/${size}x${size}/apps/vostel.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/res/desktop/vostel.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/vostel.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/vostel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian keeps manual pages and changelogs compressed with gzip -9n (no name, no
# time stamp, so the bytes do not change from build to build).
find_program(VOSTEL_GZIP gzip REQUIRED)
set(VOSTEL_MAN_GZ ${CMAKE_BINARY_DIR}/vostel.1.gz)
set(VOSTEL_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
# The package is version 1.6-1: the program's version and the first packaging of it.
set(VOSTEL_DEBIAN_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_VERSION_FULL ${PROJECT_VERSION}-${VOSTEL_DEBIAN_RELEASE})
configure_file(${CMAKE_SOURCE_DIR}/res/debian/changelog.in ${CMAKE_BINARY_DIR}/changelog.Debian @ONLY)
foreach(pair IN ITEMS "${CMAKE_SOURCE_DIR}/docs/vostel.1|${VOSTEL_MAN_GZ}"
                      "${CMAKE_BINARY_DIR}/changelog.Debian|${VOSTEL_CHANGELOG_GZ}")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 packed)
    add_custom_command(OUTPUT ${packed}
                       COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${VOSTEL_GZIP} ${source}
                               ${packed}
                       DEPENDS ${source} VERBATIM)
endforeach()
add_custom_target(vostel_docs ALL DEPENDS ${VOSTEL_MAN_GZ} ${VOSTEL_CHANGELOG_GZ})
install(FILES ${VOSTEL_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/res/debian/copyright ${VOSTEL_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vostel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vostel)
set(CPACK_PACKAGE_VENDOR "The Vostel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VOSTEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serverless chat for a local network")
set(CPACK_PACKAGE_DESCRIPTION
    "Vostel is a chat for the computers of one local network, without a server
or accounts. Every running copy is a peer: it finds the others by asking the
broadcast address of the network over UDP, lists the users that answer as
online or away, and sends one-line messages to everybody or to the users
selected in the list. An icon in the notification area, sounds and a log of
every line are optional.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VOSTEL_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the program links come from dpkg-shlibdeps. The Qt platform
# plugins are loaded at run time, so no link shows them: the X11 one (xcb) ships
# in libqt6gui6, which the links already name; the Wayland one is added here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland")
include(CPack)
