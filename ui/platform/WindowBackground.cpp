// Through the display connection JUCE already holds, and the libX11 JUCE has loaded (JUCE's table of
// X functions lacks the one that sets a window's background).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowBackground.h"

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#endif

namespace platform
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
using ChangeWindowAttributes = int (*) (::Display*, ::Window, unsigned long, XSetWindowAttributes*);

ChangeWindowAttributes changeWindowAttributes()
{
    // RTLD_NOLOAD: only the library JUCE loaded; the plug-in never loads libX11 by itself. The
    // handle is kept, so the function stays where it is when JUCE lets its own handle go at the
    // end of the last instance and takes a new one for the next.
    static const auto function = [] {
        auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return library != nullptr ? reinterpret_cast<ChangeWindowAttributes> (dlsym (library, "XChangeWindowAttributes")) : nullptr;
    }();
    return function;
}

// The colour as a pixel of a true-colour visual: each 8-bit channel scaled into its mask.
unsigned long pixelFor (const Visual& visual, juce::Colour colour)
{
    const auto channel = [] (juce::uint8 value, unsigned long mask) {
        if (mask == 0)
            return 0ul;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const auto maximum = mask >> shift;
        return ((value * maximum + 127) / 255) << shift;
    };
    return channel (colour.getRed(), visual.red_mask) | channel (colour.getGreen(), visual.green_mask)
           | channel (colour.getBlue(), visual.blue_mask);
}

// Errors of this connection are dropped while it lives (a host's window may be gone, and with it
// ours); those of other connections go to the handler they had.
class ScopedErrorTrap
{
public:
    explicit ScopedErrorTrap (::Display* d) : display (d)
    {
        ownDisplay = display;
        previous = juce::X11Symbols::getInstance()->xSetErrorHandler (&trap);
    }

    ~ScopedErrorTrap()
    {
        juce::X11Symbols::getInstance()->xSync (display, False);
        juce::X11Symbols::getInstance()->xSetErrorHandler (previous);
        ownDisplay = nullptr;
    }

    ScopedErrorTrap (const ScopedErrorTrap&) = delete;
    ScopedErrorTrap& operator= (const ScopedErrorTrap&) = delete;

private:
    static int trap (::Display* d, XErrorEvent* error)
    {
        if (d != ownDisplay && previous != nullptr)
            return previous (d, error);
        return 0;
    }

    ::Display* display;
    static inline ::Display* ownDisplay = nullptr;
    static inline XErrorHandler previous = nullptr;
};
}   // namespace

void setNativeWindowBackground (juce::ComponentPeer& peer, juce::Colour colour)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto change = changeWindowAttributes();
    if (display == nullptr || change == nullptr)
        return;

    const auto window = (::Window) peer.getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ScopedErrorTrap trap (display);

    XWindowAttributes attributes {};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) == 0 || attributes.visual == nullptr
        || attributes.visual->c_class != TrueColor)
        return;

    XSetWindowAttributes background {};
    background.background_pixel = pixelFor (*attributes.visual, colour);
    change (display, window, CWBackPixel, &background);
}
#else
void setNativeWindowBackground (juce::ComponentPeer& peer, juce::Colour colour)
{
    juce::ignoreUnused (peer, colour);
}
#endif
}   // namespace platform
