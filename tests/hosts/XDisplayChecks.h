#pragma once

// What the checks on the X display share. They run on the display that scripts/test.sh starts for the
// whole run, and are skipped without one.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace XDisplayChecks
{
// The exit code CTest counts as skipped (SKIP_RETURN_CODE in tests/hosts/CMakeLists.txt).
constexpr int skipped = 77;

// The display named in DISPLAY; without one, says why the check is skipped and returns nullptr.
inline const char* namedDisplay()
{
    const auto* name = std::getenv ("DISPLAY");
    if (name != nullptr && *name != 0)
        return name;

    std::printf ("No display: this check runs under scripts/test.sh, which starts Xvfb (or set DISPLAY).\n");
    return nullptr;
}

// A connection of the check's own to that display; without one, says so and returns nullptr.
inline Display* openDisplay (const char* name)
{
    auto* display = XOpenDisplay (name);
    if (display == nullptr)
        std::printf ("FAILED: could not open the display %s\n", name);
    return display;
}

// JUCE leaves X errors to the program when it is not a JUCE application, as a plug-in's host does;
// Xlib's own handler would end the program at the first one (JUCE's window sets a property whose
// atom is missing without a window manager). A check that judges X errors installs its own handler.
inline int printXError (Display*, XErrorEvent* error)
{
    std::printf ("X returned error %d (request %d)\n", (int) error->error_code, (int) error->request_code);
    return 0;
}
}   // namespace XDisplayChecks
