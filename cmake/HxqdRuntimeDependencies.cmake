# Debian packages the installed program needs at run time that no shared library of it pulls in.
# The webview finds its media back end's plugins (GStreamer) at run time, so a package built from
# the shared libraries alone would play no H.264/AAC, use no GL video sink and make no sound.
# tools/setup.sh installs the first alternative of each entry from this same list; packaging
# declares HXQD_RUNTIME_DEPENDENCIES (a CMake list, one Debian dependency per entry, "a | b" for
# alternatives) or HXQD_RUNTIME_DEPENDENCIES_DEBIAN (the same, comma-separated, as
# CPACK_DEBIAN_PACKAGE_DEPENDS takes it).
set(HXQD_RUNTIME_DEPENDENCIES
  "gstreamer1.0-plugins-base"
  "gstreamer1.0-plugins-good"
  "gstreamer1.0-plugins-bad"
  "gstreamer1.0-libav"
  "gstreamer1.0-gl"
  "gstreamer1.0-pulseaudio | gstreamer1.0-alsa"
)
list(JOIN HXQD_RUNTIME_DEPENDENCIES ", " HXQD_RUNTIME_DEPENDENCIES_DEBIAN)
