# The seed that runs every effect of the effect table is made from the table at build time (see
# make_effect_seeds.cpp), into ${VORTELLE_GENERATED_SEEDS}/script/; the hand-written seeds stay in
# fuzz/seeds/<target>/ and every input that ever failed a target in fuzz/regressions/<target>/.
set(VORTELLE_GENERATED_SEEDS ${PROJECT_BINARY_DIR}/fuzz-seeds)
add_executable(make_effect_seeds ${PROJECT_SOURCE_DIR}/fuzz/make_effect_seeds.cpp)
target_link_libraries(make_effect_seeds PRIVATE vortelle_transitions vortelle_warnings)
add_custom_command(
  OUTPUT ${VORTELLE_GENERATED_SEEDS}/script/effects.spt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORTELLE_GENERATED_SEEDS}/script
  COMMAND make_effect_seeds ${VORTELLE_GENERATED_SEEDS}/script/effects.spt
  DEPENDS make_effect_seeds
  COMMENT "Making the effect seed from the effect table")
add_custom_target(fuzz_seeds ALL DEPENDS ${VORTELLE_GENERATED_SEEDS}/script/effects.spt)
file(GLOB VORTELLE_FUZZ_HARNESSES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
