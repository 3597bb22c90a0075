# The LV2 plug-in: our own LV2 layer (this folder) over the plug-in's shared code, in a bundle with the
# same name, binary and URIs as before. Its description (manifest.ttl, dsp.ttl, ui.ttl) is written at
# build time by zt_lv2_turtle from the port table, so ranges, defaults and names are stated once.
set(zt_lv2_folder "${CMAKE_CURRENT_LIST_DIR}")
set(zt_lv2_bundle "${CMAKE_BINARY_DIR}/ZorTavelo_artefacts/$<CONFIG>/LV2/Zor Tavelo.lv2")

add_executable(zt_lv2_turtle "${zt_lv2_folder}/Lv2Turtle.cpp" "${zt_lv2_folder}/Lv2TurtleMain.cpp")
target_include_directories(zt_lv2_turtle PRIVATE "${PROJECT_SOURCE_DIR}/source")
target_compile_features(zt_lv2_turtle PRIVATE cxx_std_17)

add_library(ZorTavelo_LV2 MODULE
    "${zt_lv2_folder}/Lv2Entry.cpp"
    "${zt_lv2_folder}/Lv2Plugin.cpp"
    "${zt_lv2_folder}/Lv2Ui.cpp"
    "${zt_lv2_folder}/Lv2Turtle.cpp")
# The shared code's module headers and settings, as the framework's own format targets see them.
target_include_directories(ZorTavelo_LV2 PRIVATE $<TARGET_PROPERTY:ZorTavelo,INCLUDE_DIRECTORIES>)
target_compile_definitions(ZorTavelo_LV2 PRIVATE $<TARGET_PROPERTY:ZorTavelo,COMPILE_DEFINITIONS>)
target_link_libraries(ZorTavelo_LV2 PRIVATE ZorTavelo)
target_link_options(ZorTavelo_LV2 PRIVATE "LINKER:--no-undefined")
set_target_properties(ZorTavelo_LV2 PROPERTIES
    OUTPUT_NAME "Zor Tavelo"
    LIBRARY_OUTPUT_DIRECTORY "${zt_lv2_bundle}"
    JUCE_PLUGIN_ARTEFACT_FILE "${zt_lv2_bundle}"
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
add_dependencies(ZorTavelo_All ZorTavelo_LV2)

add_custom_command(TARGET ZorTavelo_LV2 POST_BUILD
    COMMAND zt_lv2_turtle "$<TARGET_FILE_DIR:ZorTavelo_LV2>" "${ZT_LV2_URI}" "$<TARGET_FILE_NAME:ZorTavelo_LV2>"
        "Zor Tavelo" "${PROJECT_VERSION}" "Brelvanox" "${ZT_SITE_ROOT}" "${ZT_SUPPORT_ADDRESS}"
        "http://opensource.org/licenses/GPL-3.0"
    VERBATIM)
