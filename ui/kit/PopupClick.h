#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace od
{
// A pop-up click is the right button or any button with the control key held, on every platform
// (JUCE's isPopupMenu() counts the control key on macOS only).
inline bool isPopupClick (const juce::MouseEvent& e) noexcept
{
    return e.mods.isRightButtonDown() || e.mods.isCtrlDown();
}
}   // namespace od
