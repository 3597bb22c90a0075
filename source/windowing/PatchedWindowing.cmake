# The plug-in's framework windowing is compiled from a patched copy (NoChildProcess.diff): on X11 the
# framework started child processes (gsettings, dconf) for the theme and the display scale when its
# desktop came up, which in a plug-in forks the host's process as the editor opens.
zt_compile_patched_module(juce_gui_basics native/x11/juce_linux_XWindowSystem.cpp
    "${CMAKE_CURRENT_LIST_DIR}/NoChildProcess.diff"
    7df227ec74c7c5fabb6cf4047c662d4ef9f873081001ae0a8960baad40024d3d ZorTavelo)
