# The workstation package (scripts/package): the two programs, the menu entry and icon, the
# documentation, with the library dependencies computed from the binaries by dpkg-shlibdeps.
# Tests, benchmarks and tlv-fakes have no install rules, so they never reach the package.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(TLV_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/telvario)

install(TARGETS telvario tlv-db RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/telvario.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/telvario.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian wants the changelog (changelog.gz: the package is its own upstream) and man pages compressed with gzip -n -9 (no name, no time stamp).
# The changelog's date is the last commit's, so the same sources give the same package.
set(_pkg ${PROJECT_BINARY_DIR}/packaging)
execute_process(COMMAND git log -1 --format=%cD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE TLV_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)
if(NOT TLV_RELEASE_DATE)
  string(TIMESTAMP TLV_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
configure_file(packaging/changelog.in ${_pkg}/changelog @ONLY)
foreach(f ${_pkg}/changelog ${PROJECT_SOURCE_DIR}/packaging/telvario.1
          ${PROJECT_SOURCE_DIR}/packaging/tlv-db.1)
  get_filename_component(_name ${f} NAME)
  execute_process(COMMAND gzip -n -9 -c ${f} OUTPUT_FILE ${_pkg}/${_name}.gz)
endforeach()
install(FILES ${_pkg}/changelog.gz DESTINATION ${TLV_DOCDIR} RENAME changelog.gz)
install(FILES packaging/copyright README.md DESTINATION ${TLV_DOCDIR})
install(FILES ${_pkg}/telvario.1.gz ${_pkg}/tlv-db.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvario)
set(CPACK_PACKAGE_VENDOR Dorvik)
set(CPACK_PACKAGE_CONTACT "Dorvik <telvario@dorvik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "back-office program of a cable-TV, internet and telephone operator")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Telvario keeps the register of subscribers and their services, invoices them,
takes in payments, reports invoices to the tax authority and prints lists,
statements and letters. It is a client of the operator's MariaDB or MySQL
server; tlv-db brings a database's schema up to date and creates the demo
database.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: the PDF fonts (FONTDIR's default is their system folder) and Qt's
# X11/Wayland platform plugins, which libqt6gui6 only recommends; Qt's Hungarian translations
# for its own dialogs (print, file, calendar).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
