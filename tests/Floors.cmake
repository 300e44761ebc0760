# The core's floors only look down: a file of a floor that includes a header of a floor above it,
# or of the one beside it, does not compile. Each row is a probe that includes one such header
# into a floor; its test builds the probe and passes when the compiler cannot find the header.
# A probe of a header of the floor's own shows that the probes build at all.
set(floor_probes
    # probe name                        floor               header     expected
    "base_sees_its_own               splintra_base      Paths.h        builds"
    "base_cannot_see_adif            splintra_base      LogSource.h    fails"
    "adif_cannot_see_services        splintra_adif      ServiceRules.h fails"
    "services_cannot_see_check       splintra_services  CheckWalk.h    fails"
    "services_cannot_see_division    splintra_services  Divider.h      fails"
    "adif_cannot_see_check           splintra_adif      CheckWalk.h    fails"
    "adif_cannot_see_division        splintra_adif      Divider.h      fails"
    "check_cannot_see_division       splintra_check     Divider.h      fails"
    "division_cannot_see_check       splintra_division  LogCheck.h     fails"
    "division_cannot_see_options     splintra_division  RunOptions.h   fails"
    "options_cannot_see_window       splintra_options   RunSession.h   fails")
foreach(row IN LISTS floor_probes)
    string(REGEX REPLACE " +" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 floor)
    list(GET fields 2 header)
    list(GET fields 3 expected)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/floors/${name}.cpp)
    file(WRITE ${source} "#include \"${header}\"\n")
    add_library(floor_${name} OBJECT EXCLUDE_FROM_ALL ${source})
    target_link_libraries(floor_${name} PRIVATE ${floor})
    add_test(NAME floors.${name}
             COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target floor_${name})
    # Builds in the same tree are not run side by side.
    set_tests_properties(floors.${name} PROPERTIES RUN_SERIAL TRUE TIMEOUT 120)
    if(expected STREQUAL "fails")
        set_tests_properties(floors.${name} PROPERTIES
            PASS_REGULAR_EXPRESSION "${header}: No such file or directory|fatal error: '${header}' file not found")
    endif()
endforeach()
