// Build tool: writes the application icon as PNG files for the desktop's icon theme, one per
// size, named <out dir>/<size>x<size>/apps/<name>.png. Sizes above the icon's own are left out:
// scaling up would only blur it.
//
//   hxqd-theme-icons <icon.ico> <out dir> <name> <size>...

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: hxqd-theme-icons <icon.ico> <out dir> <name> <size>...\n";
        return 2;
    }
    GError* error = nullptr;
    GdkPixbuf* icon = gdk_pixbuf_new_from_file(argv[1], &error);
    if (icon == nullptr) {
        std::cerr << "hxqd-theme-icons: " << argv[1] << ": " << (error ? error->message : "unreadable") << "\n";
        return 1;
    }
    const int largest = std::min(gdk_pixbuf_get_width(icon), gdk_pixbuf_get_height(icon));
    for (int i = 4; i < argc; ++i) {
        const int side = std::atoi(argv[i]);
        if (side <= 0 || side > largest) {
            std::cerr << "hxqd-theme-icons: size " << argv[i] << " is not between 1 and " << largest << "\n";
            return 1;
        }
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const auto folder = std::filesystem::path(argv[2]) / size / "apps";
        std::filesystem::create_directories(folder);
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(icon, side, side, GDK_INTERP_HYPER);
        const auto file = (folder / (std::string(argv[3]) + ".png")).string();
        const bool saved = gdk_pixbuf_save(scaled, file.c_str(), "png", &error, nullptr);
        g_object_unref(scaled);
        if (!saved) {
            std::cerr << "hxqd-theme-icons: " << file << ": " << (error ? error->message : "not written") << "\n";
            return 1;
        }
    }
    g_object_unref(icon);
    return 0;
}
