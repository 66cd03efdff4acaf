# Read by CPack once per package kind: only the portable archive holds the empty "save" folder
# beside the program; the Debian package's editor uses the player's own folder.
if(CPACK_GENERATOR STREQUAL "TGZ")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${build_dir};osvedit;portable;/")
  set(CPACK_PACKAGE_FILE_NAME "osvedit-${CPACK_PACKAGE_VERSION}-portable-linux")
endif()
