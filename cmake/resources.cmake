# The game's read-only resources, named once for the build tree and for
# installed copies alike. The programs look for them in share/tarnwick beside
# their own folder (see platform/files.hpp), so the build lays them out the
# same way: ${TW_STAGE_DIR} holds links to the source folders and the
# resources the build makes (the theme), and `cmake --install` copies the same
# folders to <prefix>/share/tarnwick. The links are relative, so a clone moved
# elsewhere with its build folder keeps working.

# Folders of the source tree that ship as they are, with the package part
# (component) that carries them. The server needs the rules document alone.
set(TW_RESOURCE_DIRS_DATA data)
set(TW_RESOURCE_DIRS_CLIENT assets ui/fonts)
file(GLOB TW_MODULE_ART_DIRS LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}
  CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/modules/*/art)
list(APPEND TW_RESOURCE_DIRS_CLIENT ${TW_MODULE_ART_DIRS})

set(TW_RESOURCE_INSTALL_DIR share/tarnwick)
set(TW_STAGE_DIR ${PROJECT_BINARY_DIR}/${TW_RESOURCE_INSTALL_DIR})
# Made by the build: the theme tool writes here (never into the sources).
set(TW_THEME_FILE ${TW_STAGE_DIR}/ui/theme/tarnwick_theme)

foreach(rel IN LISTS TW_RESOURCE_DIRS_DATA TW_RESOURCE_DIRS_CLIENT)
  set(link ${TW_STAGE_DIR}/${rel})
  get_filename_component(link_parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(RELATIVE_PATH target ${link_parent} ${PROJECT_SOURCE_DIR}/${rel})
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
    if(current STREQUAL target)
      continue()
    endif()
  endif()
  file(REMOVE_RECURSE ${link})
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
endforeach()
file(MAKE_DIRECTORY ${TW_STAGE_DIR}/ui/theme)

foreach(rel IN LISTS TW_RESOURCE_DIRS_DATA)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${rel}/ DESTINATION ${TW_RESOURCE_INSTALL_DIR}/${rel}
    COMPONENT data)
endforeach()
foreach(rel IN LISTS TW_RESOURCE_DIRS_CLIENT)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${rel}/ DESTINATION ${TW_RESOURCE_INSTALL_DIR}/${rel}
    COMPONENT client)
endforeach()
