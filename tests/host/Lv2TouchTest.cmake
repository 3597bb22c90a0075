# The LV2 user interface in a host made of lilv, suil and Xlib, as most LV2 hosts run an X11 interface:
# every edit written inside a touch of its port, a restored state written to the host's ports, the
# interface closed mid-drag and opened and closed again while audio runs. Included from tests/.
if(NOT TARGET ZorTavelo_LV2)
    return()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
if(NOT TARGET PkgConfig::LILV)
    pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
endif()
pkg_check_modules(ZT_SUIL REQUIRED IMPORTED_TARGET suil-0)
pkg_check_modules(ZT_X11 REQUIRED IMPORTED_TARGET x11)

add_executable(zt_lv2_touch_tests "${CMAKE_CURRENT_LIST_DIR}/Lv2TouchTest.cpp")
target_compile_features(zt_lv2_touch_tests PRIVATE cxx_std_17)
target_include_directories(zt_lv2_touch_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(zt_lv2_touch_tests PRIVATE
    "ZT_LV2_BUNDLE=\"$<GENEX_EVAL:$<TARGET_PROPERTY:ZorTavelo_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>\""
    "ZT_LV2_URI=\"${ZT_LV2_URI}\"")
target_link_libraries(zt_lv2_touch_tests PRIVATE
    PkgConfig::LILV PkgConfig::ZT_SUIL PkgConfig::ZT_X11 Threads::Threads GTest::gtest GTest::gtest_main)
add_dependencies(zt_lv2_touch_tests ZorTavelo_LV2)
# A failed jassert inside the loaded plug-in (its copy of the framework logs it) fails the test too.
gtest_discover_tests(zt_lv2_touch_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS host TIMEOUT 600 FAIL_REGULAR_EXPRESSION "JUCE.Assertion.failure")
