# Debian packages made by CPack's DEB generator from this build's programs
# and data (scripts/package runs it): kwendo, the game, in the layout of a
# distribution's games, and kwendo-tools, the modders' tools.
#
#   /usr/games/                           the programs
#   /usr/share/games/kwendo/              the game's data, and screenshots/
#   /usr/share/games/kwendo-tools/missions/ the missions and their key scripts
#   /usr/share/applications/, /usr/share/icons/hicolor/, /usr/share/metainfo/
#   /usr/share/man/man6/ (the game), /usr/share/man/man1/ (the tools)
#   /usr/share/doc/<package>/             copyright, changelog
#   /usr/share/lintian/overrides/<package> the warnings kept, each with its reason
#
# These rules belong to the install components "game" and "tools" and are left
# out of a plain `cmake --install`, which keeps its prefix layout (bin/,
# share/kwendo/). This module also builds and checks the manual pages (target
# man-pages, part of every build) and makes the AppStream file.

set(kw_dist "${PROJECT_SOURCE_DIR}/dist")
set(KWENDO_SCREENSHOT_URL "https://kwendo.example.org/screenshots/" CACHE STRING
    "Where the AppStream file says the screenshots are published (the files of share/games/kwendo/screenshots)")

# --- Manual pages: each source page is checked with man --warnings and
# compressed (gzip -n: no name or time in the header, so the bytes depend on
# the page alone). A page that warns fails the build.
find_program(KW_MAN man)
find_program(KW_GZIP gzip REQUIRED)
if(NOT KW_MAN)
  message(STATUS "man not found: the manual pages are installed unchecked")
endif()
file(GLOB kw_man_sources CONFIGURE_DEPENDS "${kw_dist}/man/*.[16]")
set(kw_man_out "${PROJECT_BINARY_DIR}/man")
set(kw_man_pages)
foreach(src ${kw_man_sources})
  get_filename_component(name "${src}" NAME)
  add_custom_command(
    OUTPUT "${kw_man_out}/${name}.gz"
    COMMAND "${CMAKE_COMMAND}" -DPAGE=${src} -DOUT=${kw_man_out}/${name}.gz
            -DMAN=${KW_MAN} -DGZIP=${KW_GZIP} -P "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
    DEPENDS "${src}" "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
    COMMENT "Checking the manual page ${name}"
    VERBATIM)
  list(APPEND kw_man_pages "${kw_man_out}/${name}.gz")
endforeach()
add_custom_target(man-pages ALL DEPENDS ${kw_man_pages})

# --- The AppStream file, with this version's release and the screenshots' URL.
set(kw_metainfo "${PROJECT_BINARY_DIR}/dist/org.example.kwendo.metainfo.xml")
configure_file("${kw_dist}/org.example.kwendo.metainfo.xml.in" "${kw_metainfo}" @ONLY)
# The file as software centres take it, checked offline (the screenshots'
# addresses are not fetched).
find_program(KW_APPSTREAMCLI appstreamcli)
if(KWENDO_TESTS_ON AND KW_APPSTREAMCLI)
  add_test(NAME metainfo_validates
           COMMAND "${KW_APPSTREAMCLI}" validate --pedantic --strict --no-net "${kw_metainfo}")
endif()

# --- The Debian layout. The programs are installed stripped (CPACK_STRIP_FILES).
foreach(program kwendo kwendo_allmodes)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION games COMPONENT game EXCLUDE_FROM_ALL)
  endif()
endforeach()
foreach(tool ${kw_tools})
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION games COMPONENT tools EXCLUDE_FROM_ALL)
  endif()
endforeach()
if(TARGET content-data)
  kw_install_game_data(share/games/kwendo COMPONENT game EXCLUDE_FROM_ALL)
  install(FILES "${kw_install_files}/kwendo.desktop" DESTINATION share/applications
          COMPONENT game EXCLUDE_FROM_ALL)
  install(DIRECTORY "${kw_install_files}/icons/" DESTINATION share/icons/hicolor
          COMPONENT game EXCLUDE_FROM_ALL)
endif()
# The screenshots the AppStream file names, made by scripts/package from a run
# of the programs (optional: a package made without them lists them still).
install(DIRECTORY "${PROJECT_BINARY_DIR}/screenshots/" DESTINATION share/games/kwendo/screenshots
        COMPONENT game EXCLUDE_FROM_ALL OPTIONAL FILES_MATCHING PATTERN "*.png")
install(FILES "${kw_metainfo}" DESTINATION share/metainfo COMPONENT game EXCLUDE_FROM_ALL)
foreach(page ${kw_man_pages})
  get_filename_component(name "${page}" NAME)
  if(name MATCHES "\\.6\\.gz$")
    install(FILES "${page}" DESTINATION share/man/man6 COMPONENT game EXCLUDE_FROM_ALL)
  else()
    install(FILES "${page}" DESTINATION share/man/man1 COMPONENT tools EXCLUDE_FROM_ALL)
  endif()
endforeach()
# The missions (and their key scripts) for kwendo-content and kwendo-edit,
# which find them beside their folder.
kw_install_missions(share/games/kwendo-tools/missions COMPONENT tools EXCLUDE_FROM_ALL)

# Each package's copyright, changelog (compressed, as Debian wants it) and
# lintian overrides (dist/lintian/<package>, when it keeps a warning).
set(kw_doc_out "${PROJECT_BINARY_DIR}/dist/doc")
add_custom_command(
  OUTPUT "${kw_doc_out}/changelog.gz"
  COMMAND "${CMAKE_COMMAND}" -DPAGE=${kw_dist}/changelog -DOUT=${kw_doc_out}/changelog.gz
          -DMAN= -DGZIP=${KW_GZIP} -P "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
  DEPENDS "${kw_dist}/changelog" "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
  VERBATIM)
add_custom_target(package-docs ALL DEPENDS "${kw_doc_out}/changelog.gz")
foreach(component game tools)
  set(package kwendo)
  if(component STREQUAL "tools")
    set(package kwendo-tools)
  endif()
  install(FILES "${kw_dist}/copyright" "${kw_doc_out}/changelog.gz"
          DESTINATION share/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(EXISTS "${kw_dist}/lintian/${package}")
    install(FILES "${kw_dist}/lintian/${package}" DESTINATION share/lintian/overrides
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()

# --- CPack: one .deb per component. A description's first line is the
# synopsis; CPack indents the lines after it and turns an empty line into the
# paragraph mark " .".
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kwendo)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Kwendo developers <dev@kwendo.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game tools)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Folders and files as Debian wants them whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME kwendo)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME kwendo-tools)
# The menu bar draws its text in DejaVu Sans; the tools draw the game's
# fonts from the DejaVu outlines and run the game to play a mission.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "fonts-dejavu-core, kwendo (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_GAME_DESCRIPTION
"single-player 3D action game across wild landscapes
Kwendo is a single-player 3D action game. Pick one of two characters and
a mission, read the briefing, then walk across a height-field landscape
behind a following camera: pick up keys and energy, dodge or fight the
animals and insects that attack, watch the barriers fall when the last key
is taken, and reach your partner.

Twelve missions lead through valleys, deserts, snowfields, marshes and
volcanoes. Around the game stand menus in six languages over an attract
mode of demos and movies, tracker music, sound effects, game pad support,
snapshots, and windowed or full-screen play.")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
"tools to make and check missions for the game Kwendo
The modders' tools of Kwendo: the mission editor kwendo-edit, the content
builder kwendo-content that writes the game's whole data from the mission
files, the headless player kwendo-demo, the resource archive tool
kwendo-pack, the file inspector kwendo-inspect, the level viewer kwendo-view
and the screen previewer kwendo-preview.

The game's missions and their key scripts are included as examples to
start from.")
include(CPack)
