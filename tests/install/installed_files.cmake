# The files every installation holds, relative to the prefix.
set(INSTALLED_FILES
  bin/qormap bin/qormap-cli bin/qormap-cli-net bin/qormap-genuniverse
  share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml
  share/icons/hicolor/scalable/apps/qormap.svg
  share/icons/hicolor/64x64/apps/qormap.png
  share/icons/hicolor/128x128/apps/qormap.png
  share/icons/hicolor/256x256/apps/qormap.png
  share/qormap/translations/qormap_en.qm)
