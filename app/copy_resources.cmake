# Lays out the resources folder beside the executable (cmake -P, with SOURCE
# and DEST). The factory samples are kept in their own folder in the source
# tree, but the instance finds "Factory/<file>" at the top of the resources
# folder, so their files land there. Files already up to date are skipped.
file(COPY "${SOURCE}/" DESTINATION "${DEST}" PATTERN "Factory" EXCLUDE)
if(EXISTS "${SOURCE}/Factory")
  file(COPY "${SOURCE}/Factory/" DESTINATION "${DEST}")
endif()
