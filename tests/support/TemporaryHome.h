#pragma once

// A private HOME for every program that runs the plug-in (tests, host checks, fuzzers, benchmarks):
// user presets and exports land in a fresh temporary folder, never in the real home.
#include <cstdlib>
#include <filesystem>
#include <string>

class TemporaryHome
{
public:
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "melvaro-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        path = pattern;
        setenv ("HOME", path.c_str(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_MUSIC_DIR");
    }

    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const std::filesystem::path& folder() const { return path; }

private:
    std::filesystem::path path;
};
