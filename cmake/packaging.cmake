# Installing and packaging. `cmake --install <build> --prefix DIR` puts the
# programs in DIR/bin and their resources in DIR/share/tarnwick, where the
# programs look for them beside their own folder, so any prefix works; with
# them go the desktop entry, the icons, the AppStream metainfo, the manual
# pages, the server's systemd unit and settings, and the licences.
#
# `cpack -G DEB` in the build folder makes three Debian packages of the same parts: tarnwick (the game), tarnwick-server
# and tarnwick-data (the rules document both of them read).

set(TW_APP_ID org.tarnwick.Tarnwick)
set(TW_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)

if(TARGET tarnwick)
  install(TARGETS tarnwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
  install(FILES ${TW_DIST_DIR}/${TW_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT client)
  install(FILES ${TW_DIST_DIR}/${TW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
    COMPONENT client)
  install(DIRECTORY ${TW_DIST_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
    COMPONENT client)
  install(FILES ${TW_DIST_DIR}/man/tarnwick.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT client)
endif()

if(TARGET tarnwick-server)
  install(TARGETS tarnwick-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  install(FILES ${TW_DIST_DIR}/man/tarnwick-server.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
    COMPONENT server)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/install_server_service.cmake.in
    ${PROJECT_BINARY_DIR}/install_server_service.cmake @ONLY)
  install(SCRIPT ${PROJECT_BINARY_DIR}/install_server_service.cmake COMPONENT server)
endif()

# Each package carries the licences and the list of what they cover.
set(TW_PACKAGE_OF_client tarnwick)
set(TW_PACKAGE_OF_server tarnwick-server)
set(TW_PACKAGE_OF_data tarnwick-data)
foreach(component client server data)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${TW_PACKAGE_OF_${component}})
  install(FILES ${PROJECT_SOURCE_DIR}/.reuse/dep5 DESTINATION ${doc} RENAME copyright COMPONENT ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc} COMPONENT ${component})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/LICENSES DESTINATION ${doc} COMPONENT ${component})
endforeach()

# --- Debian packages ----------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "The Tarnwick developers <developers@tarnwick.example>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# A Debian package installs under /usr, whatever prefix the build was
# configured with. The install script above writes /etc and the unit's paths
# from the prefix it sees: installing into a staging folder (DESTDIR) keeps
# that prefix /usr.
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs load, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Beside its libraries the game needs the runtime group of the one list of
# packages that ./play installs as well.
file(STRINGS ${PROJECT_SOURCE_DIR}/tools/debian-packages.txt tw_package_lines)
set(tw_group "")
set(TW_RUNTIME_PACKAGES)
foreach(line IN LISTS tw_package_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  if(line MATCHES "^[ \t]*\\[([a-z]+)\\][ \t]*$")
    set(tw_group ${CMAKE_MATCH_1})
  elseif(tw_group STREQUAL "runtime")
    string(REGEX MATCHALL "[^ \t]+" names "${line}")
    list(APPEND TW_RUNTIME_PACKAGES ${names})
  endif()
endforeach()
list(JOIN TW_RUNTIME_PACKAGES ", " CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME tarnwick)
set(CPACK_COMPONENT_CLIENT_DEPENDS data)
# Descriptions: the first line is the synopsis.
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "Medieval city-building and war-strategy game
Tarnwick is an online medieval city-building and war-strategy game made for
phones held upright, here in a desktop window. Build and upgrade the seven
buildings of a city and train its troops. It plays against a game server,
such as the one in the package tarnwick-server.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME tarnwick-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DEPENDS data)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "Tarnwick game server
The reference game server of Tarnwick: it decides every rule of the game and
keeps the world in a SQLite database. It comes with a sandboxed systemd unit,
tarnwick-server.service, which is not started on installation.")
configure_file(${TW_DIST_DIR}/debian/server-conffiles ${PROJECT_BINARY_DIR}/dist/conffiles COPYONLY)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/dist/conffiles)

set(CPACK_DEBIAN_DATA_PACKAGE_NAME tarnwick-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_DESCRIPTION "Tarnwick game rules
The rules document shared by the Tarnwick game and its server.")

include(CPack)
