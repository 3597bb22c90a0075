# What `cmake --install <tree>` lays out under CMAKE_INSTALL_PREFIX (and DESTDIR, when set):
#   lib/lv2/Zor Tavelo.lv2, lib/vst3/Zor Tavelo.vst3   the plug-in bundles, in the folders hosts search
#   bin/zor-tavelo                                      the stand-alone app
#   share/applications, share/icons/hicolor, share/metainfo, share/man/man1
#                                                       its desktop entry, icon, AppStream data and manual
#   share/doc/zor-tavelo                                README, licence, copyright and changelog
# `--strip` (and the Debian package) strips the three binaries.

# The name of the package, of the stand-alone app's command and of the documentation folder.
set(ZT_APP_NAME zor-tavelo)
# The desktop entry's, icon's and AppStream component's identifier.
set(ZT_APP_ID com.brelvanox.zortavelo)
# The date of the release named by the project's version: the AppStream release, manual and changelog.
set(ZT_RELEASE_DATE 2026-12-13)
set(ZT_PACKAGE_MAINTAINER "Brelvanox <${ZT_SUPPORT_ADDRESS}>" CACHE STRING
    "Name and address of who answers for the installed package (copyright, changelog, Debian control)")

set(CMAKE_INSTALL_DOCDIR "share/doc/${ZT_APP_NAME}" CACHE PATH "Documentation folder")
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

get_target_property(ZT_COMPANY_NAME ZorTavelo JUCE_COMPANY_NAME)
get_target_property(zt_product_name ZorTavelo JUCE_PRODUCT_NAME)
string(SUBSTRING "${ZT_RELEASE_DATE}" 0 4 ZT_COPYRIGHT_YEAR)
execute_process(COMMAND date -u -R -d "${ZT_RELEASE_DATE}" OUTPUT_VARIABLE ZT_RELEASE_DATE_RFC2822
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The files made from templates in packaging/; the manual and changelog compressed as Debian wants them.
set(zt_packaging_dir "${PROJECT_SOURCE_DIR}/packaging")
set(zt_generated_dir "${PROJECT_BINARY_DIR}/packaging")
foreach(template ${ZT_APP_ID}.metainfo.xml ${ZT_APP_NAME}.1 copyright changelog)
    configure_file("${zt_packaging_dir}/${template}.in" "${zt_generated_dir}/${template}" @ONLY)
endforeach()
set(zt_compressed "${zt_generated_dir}/${ZT_APP_NAME}.1.gz" "${zt_generated_dir}/changelog.gz")
foreach(compressed IN LISTS zt_compressed)
    string(REGEX REPLACE "\\.gz$" "" plain "${compressed}")
    add_custom_command(OUTPUT "${compressed}" COMMAND gzip -9nkf "${plain}" DEPENDS "${plain}" VERBATIM)
endforeach()
add_custom_target(zt_install_files ALL DEPENDS ${zt_compressed})

# The plug-in bundles go to lib/ itself, not the multiarch library folder: that is where hosts look.
# The strip step below finds the binaries in the installed bundles.
set(zt_installed_binaries)
foreach(format IN ITEMS LV2 VST3)
    if(TARGET ZorTavelo_${format})
        string(TOLOWER ${format} folder)
        install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:ZorTavelo_${format},JUCE_PLUGIN_ARTEFACT_FILE>>"
            DESTINATION lib/${folder})
        list(APPEND zt_installed_binaries "lib/${folder}/${zt_product_name}.${folder}/*.so")
    endif()
endforeach()

if(TARGET ZorTavelo_Standalone)
    install(PROGRAMS "$<TARGET_FILE:ZorTavelo_Standalone>" DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME ${ZT_APP_NAME})
    list(APPEND zt_installed_binaries "${CMAKE_INSTALL_BINDIR}/${ZT_APP_NAME}")
    install(FILES "${zt_packaging_dir}/${ZT_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES "${zt_generated_dir}/${ZT_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES "${zt_generated_dir}/${ZT_APP_NAME}.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # One icon_<size>.png for each size the image tool draws.
    file(GLOB zt_icons "${zt_packaging_dir}/icons/icon_*.png")
    foreach(icon IN LISTS zt_icons)
        string(REGEX REPLACE ".*/icon_([0-9]+)\\.png$" "\\1" size "${icon}")
        install(FILES "${icon}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${ZT_APP_ID}.png)
    endforeach()
endif()

install(FILES README.md LICENSE "${zt_generated_dir}/copyright" "${zt_generated_dir}/changelog.gz"
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/editor.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# Stripped, the binaries keep only what they export, without the compiler's notes, as Debian strips
# them; install(DIRECTORY) and install(PROGRAMS) leave stripping to us.
foreach(pattern IN LISTS zt_installed_binaries)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${pattern}\")
        if(NOT binaries)
            message(FATAL_ERROR \"no binary to strip: ${pattern}\")
        endif()
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
            --remove-section=.note \${binaries} COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()
