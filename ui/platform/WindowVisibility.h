#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
// False when the native window the peer paints into cannot be seen: unmapped, or inside a parent
// that is (a host's window hidden or minimised around an embedded plug-in window). Minimised
// top-level windows are caught by juce::Component::isShowing().
bool isNativeWindowViewable (juce::ComponentPeer& peer);
}   // namespace platform
