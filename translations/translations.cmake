# The English translation of the windows: the Chinese texts in the sources are the messages,
# translations/qormap_en.ts holds their English.
#   lupdate (target): gathers the messages of src/ into the .ts file; run it after changing texts.
#   lrelease: compiles the .ts file into the windows library's resources (:/i18n/qormap_en.qm).
find_program(QORMAP_LUPDATE NAMES lupdate HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin
  NO_DEFAULT_PATH REQUIRED)
find_program(QORMAP_LRELEASE NAMES lrelease HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin
  NO_DEFAULT_PATH REQUIRED)
set(QORMAP_TS ${PROJECT_SOURCE_DIR}/translations/qormap_en.ts)
set(QORMAP_LUPDATE_ARGS -locations none -source-language zh_CN -target-language en ${PROJECT_SOURCE_DIR}/src)

add_custom_target(lupdate
  COMMAND ${QORMAP_LUPDATE} -no-obsolete ${QORMAP_LUPDATE_ARGS} -ts ${QORMAP_TS}
  COMMENT "Gathering the windows' messages into translations/qormap_en.ts"
  VERBATIM)
