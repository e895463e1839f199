#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
// Gives the native window the peer paints into a background colour of its own. JUCE creates its
// windows without one, so a window newly mapped shows whatever the screen held there (a host's
// toolbar) until its first paint arrives; with one, the X server fills it with the colour at once.
// The colour's alpha is ignored.
void setNativeWindowBackground (juce::ComponentPeer& peer, juce::Colour colour);
}   // namespace platform
