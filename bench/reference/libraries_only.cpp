// Starts, loads the libraries the shell loads (GTK, WebKitGTK and the rest) and ends at once: the
// floor under a second launch that would load them before handing over, which the program's does
// not (it decides before loading the shell module). It names one function of each library the
// shell module links directly, so that it is linked against the same libraries (`readelf -d` lists
// the same NEEDED entries, `ldd` the same set), and calls none of them.

#include <cmath>
#include <cstdio>
#include <string>

#include <brotli/decode.h>
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

// Taken by address: the linker keeps each library.
void* const volatile kOneFunctionOfEach[] = {
    reinterpret_cast<void*>(&BrotliDecoderVersion),
    reinterpret_cast<void*>(&webkit_get_major_version),
    reinterpret_cast<void*>(&jsc_get_major_version),
    reinterpret_cast<void*>(&gtk_get_major_version),
    reinterpret_cast<void*>(&gdk_display_get_default),
    reinterpret_cast<void*>(&gdk_pixbuf_get_type),
    reinterpret_cast<void*>(&g_file_get_type),
    reinterpret_cast<void*>(&g_object_get_type),
    reinterpret_cast<void*>(&g_free),
};

int main(int argc, char**) {
    if (argc > 1000) {  // never: these only keep the C++ and maths libraries linked as in the program
        std::printf("%s %f %p\n", std::to_string(argc).c_str(), std::sqrt(static_cast<double>(argc)),
                    kOneFunctionOfEach[0]);
    }
    return 0;
}
