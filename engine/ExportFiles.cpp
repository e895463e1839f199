// Fresh file names for exported MIDI files under the user's music folder.
#include "SonvexAudioProcessor.h"

namespace
{
// A display name (preset label, chord name) as a file name: "#" spelled out, "/" as "on",
// characters that file systems refuse removed, at most 128 characters, spaces as underscores.
juce::String cleanExportName (const juce::String& displayName)
{
    auto name = displayName.trim()
                    .replace ("#", "sharp")
                    .replace ("/", " on ");
    return juce::File::createLegalFileName (name).trim().replace (" ", "_");
}
}   // namespace

juce::File SonvexAudioProcessor::makeUniqueExportFile (const juce::String& subFolder, const juce::String& baseName)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                            .getChildFile ("Melvaro")
                            .getChildFile (subFolder);
    if (folder.createDirectory().failed())
        return {};

    auto name = cleanExportName (baseName);
    if (name.isEmpty())
        name = subFolder;

    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto& random = juce::Random::getSystemRandom();

    for (int attempt = 0; attempt < 32; ++attempt)
    {
        const auto suffix = juce::String::toHexString (random.nextInt (65536)).paddedLeft ('0', 4);
        const auto candidate = folder.getChildFile (name + "_" + stamp + "_" + suffix + ".mid");

        // A dangling symbolic link counts as taken: writing through it would create its target.
        if (! candidate.exists() && ! candidate.isSymbolicLink())
            return candidate;
    }

    return {};
}
