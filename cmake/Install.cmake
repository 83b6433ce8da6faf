# Installation rules, and what the installed programs need to know of them.
include(GNUInstallDirs)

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
