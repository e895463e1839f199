/*
 * Calls the provider behind a flag that is set once an existing regular file comes back.
 */
#include "ExternalDrag.h"

namespace od
{
std::optional<juce::File> DragFileGesture::takeFile (const std::function<juce::File()>& provider)
{
    if (fileTaken || provider == nullptr)
        return {};

    const auto file = provider();
    if (! file.existsAsFile())
        return {};

    fileTaken = true;
    return file;
}
}   // namespace od
