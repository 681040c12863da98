# Debian packages the installed program needs at run time that no shared library of it pulls in.
# The webview finds its media back end's plugins (GStreamer) at run time, so a package built from
# the shared libraries alone would play no H.264/AAC, use no GL video sink and make no sound.
# tools/setup.sh installs the first alternative of each entry from this same list; the package
# declares the list (cmake/HxqdInstall.cmake). One Debian dependency per entry, "a | b" for
# alternatives.
set(HXQD_RUNTIME_DEPENDENCIES
  "gstreamer1.0-plugins-base"
  "gstreamer1.0-plugins-good"
  "gstreamer1.0-plugins-bad"
  "gstreamer1.0-libav"
  "gstreamer1.0-gl"
  "gstreamer1.0-pulseaudio | gstreamer1.0-alsa"
)
