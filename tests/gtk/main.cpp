// The in-process backend tests run apart from the player: HOME and the XDG folders point into a
// fresh folder that is removed afterwards, so the player's profile is never touched. Each test's
// backend keeps its profile in a folder of its own in there (BackendTest).

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    char folderTemplate[] = "/tmp/hxqd-gtk-tests-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) return 2;
    const std::string root(folder);
    for (const char* name : {"data", "cache", "config", "runtime"})
        std::filesystem::create_directory(root + "/" + name);
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);

    ::testing::InitGoogleTest(&argc, argv);
    gtk_init(nullptr, nullptr);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
