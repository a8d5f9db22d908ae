# Where the deliverables and their shipped data go in the build folder:
#   Brontal 6.vst3/Contents/<processor>-linux/Brontal 6.so
#   Brontal 6.vst3/Contents/Resources/
#   Brontal 6
#   Resources/      a link to the bundle's, found by the program and by everything in bin/

set(BT6_PRODUCT "Brontal 6")
set(BT6_BUNDLE "${PROJECT_BINARY_DIR}/${BT6_PRODUCT}.vst3")
set(BT6_RESOURCES "${BT6_BUNDLE}/Contents/Resources")

file(MAKE_DIRECTORY "${BT6_RESOURCES}")
file(CREATE_LINK "${BT6_PRODUCT}.vst3/Contents/Resources" "${PROJECT_BINARY_DIR}/Resources" SYMBOLIC)

add_custom_target(shipped_data ALL)

# bt6_ship(<name> COMMAND <tool target> <arguments>... [DEPENDS <files>...])
# Runs one of our tools, which writes below ${BT6_RESOURCES}, whenever the tool or the files change.
function(bt6_ship name)
    cmake_parse_arguments(arg "" "" "COMMAND;DEPENDS" ${ARGN})
    list(GET arg_COMMAND 0 tool)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp")
    add_custom_command(OUTPUT "${stamp}" COMMAND ${arg_COMMAND} COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS ${tool} ${arg_DEPENDS} COMMENT "Making shipped data: ${name}" VERBATIM)
    add_custom_target(ship_${name} DEPENDS "${stamp}")
    add_dependencies(shipped_data ship_${name})
endfunction()
