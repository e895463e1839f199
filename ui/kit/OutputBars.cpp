#include "OutputBars.h"

#include "ControlGeometry.h"

#include <algorithm>

void OutputBars::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (0xff1e1520));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 11.0f);
    g.setColour (od::ink (0x0f));
    g.drawRoundedRectangle (od::innerBounds (*this), 11.0f, 1.0f);

    // The bars and their 2 px gaps fill the width between x 8 and x w - 8, standing on y = h - 6.
    const float areaHeight = std::max (0.0f, h - 12.0f);
    const float barWidth = (std::max (0.0f, w - 16.0f) - 2.0f * (numBars - 1)) / numBars;
    if (barWidth <= 0.0f)
        return;   // under 86 px there is no room for a bar

    for (int i = 0; i < numBars; ++i)
    {
        const bool active = od::hasNote (activeNotes, firstNote + i);
        const float barHeight = active ? areaHeight : 0.38f * areaHeight;
        const float x = 8.0f + (float) i * (barWidth + 2.0f);
        const float y = 6.0f + areaHeight - barHeight;

        if (active)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 0x59));
            g.fillRoundedRectangle (x - 1.5f, y - 1.5f, barWidth + 3.0f, barHeight + 3.0f, 4.0f);
            g.setColour (accent);
        }
        else
        {
            g.setColour (od::ink (0x0f));
        }
        g.fillRoundedRectangle (x, y, barWidth, barHeight, 3.0f);
    }
}
