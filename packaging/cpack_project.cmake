# Read by cpack for each package it builds (CPACK_PROJECT_CONFIG_FILE).
set(FILE_EXECUTABLE "${CPACK_ZQ_SOURCE_DIR}/packaging/cpack_file.sh")
