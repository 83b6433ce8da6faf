# What `cmake --install BUILD --prefix P` puts under P: the player and the tools meant for users,
# the demo show, the manual pages, the desktop entries with their icon and the show scripts' MIME
# type, and the licence texts. The programs that make the project's own data (make_*) and
# everything else only the developers need stay in the build tree.
include(GNUInstallDirs)

set(VORTELLE_USER_PROGRAMS vortelle vortelle-archive vortelle-pcx vortelle-gfn)
foreach(program IN LISTS VORTELLE_USER_PROGRAMS)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The demo show. `vortelle --demo` finds it from where the program is, so the installed tree can
# be moved as a whole; run from its build tree, the program finds the source tree's demo instead.
set(VORTELLE_DEMO_DESTINATION ${CMAKE_INSTALL_DATADIR}/vortelle/demo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/demo/ DESTINATION ${VORTELLE_DEMO_DESTINATION})
if(TARGET vortelle)
  file(RELATIVE_PATH demo_from_program ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_DATADIR}/vortelle/demo)
  target_compile_definitions(vortelle PRIVATE
    VORTELLE_DEMO_FROM_PROGRAM="${demo_from_program}"
    VORTELLE_BUILD_PROGRAM_DIR="$<TARGET_FILE_DIR:vortelle>"
    VORTELLE_SOURCE_DEMO_DIR="${PROJECT_SOURCE_DIR}/examples/demo")
endif()

# Manual pages, written in roff and installed compressed as Debian does.
set(VORTELLE_MAN_PAGES vortelle.1 vortelle-archive.1 vortelle-pcx.1 vortelle-gfn.1 vortelle-script.5)
find_program(GZIP_EXECUTABLE gzip)
foreach(page IN LISTS VORTELLE_MAN_PAGES)
  set(source ${PROJECT_SOURCE_DIR}/doc/man/${page})
  string(REGEX REPLACE ".*\\.([1-9])$" "man\\1" section_dir ${page})
  if(GZIP_EXECUTABLE)
    set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${source} > ${compressed}
      DEPENDS ${source} VERBATIM)
    list(APPEND man_outputs ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/${section_dir})
  else()
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/${section_dir})
  endif()
endforeach()
if(man_outputs)
  add_custom_target(vortelle_man_pages ALL DEPENDS ${man_outputs})
endif()

# The desktop: a menu entry that plays the demo, a hidden one that opens show scripts (the file
# managers' "Open with"), the icon, and the MIME type of *.spt files.
install(FILES ${PROJECT_SOURCE_DIR}/data/vortelle.desktop
              ${PROJECT_SOURCE_DIR}/data/vortelle-open.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/vortelle.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/vortelle-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vortelle.xml)

# Licence texts: the copyright file of the whole (as Debian keeps it), and the demo font's notice,
# which also travels with the demo.
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright
              ${PROJECT_SOURCE_DIR}/examples/demo/HELV12.LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual pages are checked with groff, and every option the programs list in --help must be
# in their page.
if(VORTELLE_TESTS AND TARGET vortelle)
  add_test(NAME man_pages
           COMMAND ${PROJECT_SOURCE_DIR}/tests/man/check-man-pages ${PROJECT_SOURCE_DIR}/doc/man
                   "vortelle=$<TARGET_FILE:vortelle>" "vortelle-pcx=$<TARGET_FILE:vortelle-pcx>"
                   "vortelle-gfn=$<TARGET_FILE:vortelle-gfn>"
                   "vortelle-archive=$<TARGET_FILE:vortelle-archive>")
endif()
