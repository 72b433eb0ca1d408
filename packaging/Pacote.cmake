# Installation and the Debian package (./scripts/package):
#   bin/kdvl, bin/kdvl-cli; the database scripts and shipped tables travel
#   inside the programs (Qt resources), so no data files are installed.
#   The desktop entry, icons, AppStream metainfo, the user guide, kdvl-cli's
#   manual page and bash completion.
include(GNUInstallDirs)

set(KDVL_ID br.com.kdvl.kdvl)
set(_pacote ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS kdvl kdvl-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_pacote}/${KDVL_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(tamanho 16 24 32 48 64 128 256)
  install(FILES ${_pacote}/icons/kdvl-${tamanho}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${tamanho}x${tamanho}/apps RENAME kdvl.png)
endforeach()
install(FILES ${_pacote}/icons/kdvl.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The release date follows SOURCE_DATE_EPOCH when set (reproducible packages).
string(TIMESTAMP KDVL_DATA_VERSAO "%Y-%m-%d" UTC)
configure_file(${_pacote}/${KDVL_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/${KDVL_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${KDVL_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The user guide ("Ajuda", F1), found beside the executable in the build tree
# and in ../share/kdvl when installed.
configure_file(${_pacote}/Ajuda.html ${CMAKE_BINARY_DIR}/Ajuda.html COPYONLY)
install(FILES ${_pacote}/Ajuda.html DESTINATION ${CMAKE_INSTALL_DATADIR}/kdvl)

# kdvl-cli(1) from the program's own --help, so it lists exactly its commands.
# Compressed, as Debian keeps manual pages.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/kdvl-cli.1.gz
  COMMAND sh ${_pacote}/manual-kdvl-cli.sh $<TARGET_FILE:kdvl-cli> ${PROJECT_VERSION} > ${CMAKE_BINARY_DIR}/kdvl-cli.1
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/kdvl-cli.1
  DEPENDS kdvl-cli ${_pacote}/manual-kdvl-cli.sh
  COMMENT "kdvl-cli(1)" VERBATIM)
add_custom_target(kdvl_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/kdvl-cli.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/kdvl-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_pacote}/kdvl-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kdvl-cli)

# Installing (and packaging) needs only the programs and the manual, not the
# tests: ./scripts/package builds those targets itself.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kdvl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KDVL")
# A placeholder maintainer address until the product has one of its own.
set(CPACK_PACKAGE_CONTACT "KDVL <kdvl@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KDVL Eletrônica: depósitos rescisórios do FGTS")
set(CPACK_PACKAGE_DESCRIPTION
    "Cadastro, cálculo, guias e arquivos de troca dos depósitos rescisórios do FGTS: o programa de janelas (kdvl) e a linha de comando (kdvl-cli).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # kdvl_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The linked libraries by dpkg-shlibdeps; below, what the programs load at run
# time: the embedded database engine, Qt's platform plugins, Qt's Portuguese
# texts and the report font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "firebird3.0-server-core, qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
