# The Debian package (scripts/package): the program in /opt/pakumo, the systemd unit running it
# headless as its own user, the maintainer scripts that create that user and /var/lib/pakumo.
# Only the program is installed; tests, benches and the stand-in stay out of the package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS Pakumo RUNTIME DESTINATION opt/pakumo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pakumo.service DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION usr/share/doc/pakumo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION usr/share/doc/pakumo)
# The changelog carries the project's version; Debian keeps it compressed, without a time stamp.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/packaging/changelog
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION usr/share/doc/pakumo)
# A set-up that works as written, and the writer of the server profile it names.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/examples/ERP.INI ${PROJECT_SOURCE_DIR}/packaging/examples/erp-exemplo.sql
  DESTINATION usr/share/doc/pakumo/examples)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/server-profile DESTINATION opt/pakumo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pakumo)
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pakumo <suporte@pakumo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zelmi, robô de atendimento pelo WhatsApp para entregas de motoboy")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library link shows them: the browser's process, the MySQL driver, Qt's
# translations and picture formats; adduser for the maintainer scripts; perl for server-profile.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "adduser, perl, libqt6webenginecore6-bin, libqt6sql6-mysql, qt6-translations-l10n, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/postinst
  ${PROJECT_SOURCE_DIR}/packaging/prerm
  ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
