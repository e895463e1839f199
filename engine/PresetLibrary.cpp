// Factory and user presets: the user preset folders and files, loading a preset into the slots,
// and stepping through a bank or the user list.
#include "OutsideXml.h"
#include "SonvexAudioProcessor.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace
{
// Where user presets are looked for, in scan order: the current folder takes every extension,
// the two folders of earlier products are read only for their own.
struct PresetFolder
{
    const char* path;          // under the user application-data folder
    const char* extensions;    // ';'-separated, compared ignoring case
};

constexpr PresetFolder presetFolders[] = {
    { "Vantrel/Melvaro/Presets", ".mlvpreset;.odpreset;.sxpreset" },
    { "ZNTK/Sonvex/Presets",     ".sxpreset" },
    { "Vantrel/Oradel/Presets",  ".odpreset" },
};

constexpr const char* presetRootTags[] = { "MELVARO_PRESET", "ORADEL_PRESET", "SONVEX_PRESET" };

juce::File applicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

bool hasPresetRootTag (const juce::XmlElement& root)
{
    // XmlElement::hasTagName would assert on a tag that differs only in case.
    for (auto* tag : presetRootTags)
        if (root.getTagName().equalsIgnoreCase (tag))
            return true;
    return false;
}

// The leading decimal integer of a piece as atoi reads it (0 when there is none), saturated
// instead of overflowing.
int leadingInteger (juce::String::CharPointerType p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';

    int64_t value = 0;
    while (p.isDigit() && value <= (int64_t) INT_MAX + 1)
        value = value * 10 + (p.getAndAdvance() - '0');

    if (negative)
        value = -value;
    return (int) std::clamp<int64_t> (value, INT_MIN, INT_MAX);
}

// The file of a preset position in the user list, or none.
juce::File userPresetFileAt (const juce::Array<juce::File>& files, int bank, int preset)
{
    const bool inUserList = bank >= (int) Presets::getFactoryBanks().size();
    return inUserList && preset >= 0 && preset < files.size() ? files.getReference (preset) : juce::File();
}

// Wraps any number of steps into 0..count-1 without overflowing.
int wrapStep (int position, int delta, int count)
{
    const auto n = (int64_t) count;
    return (int) ((((int64_t) position + delta) % n + n) % n);
}
} // namespace

std::vector<int> SonvexAudioProcessor::parseStoredNotes (const juce::String& text)
{
    std::vector<int> notes;
    juce::StringArray pieces;
    pieces.addTokens (text, " \n\r\t", {});

    for (const auto& piece : pieces)
    {
        const int note = leadingInteger (piece.getCharPointer());
        if (note >= 1 && note <= 127)
            notes.push_back (note);
    }
    return notes;
}

juce::String SonvexAudioProcessor::formatStoredNotes (const std::vector<int>& notes)
{
    juce::String text;
    for (int note : notes)
        text << note << ' ';
    return text.trim();
}

juce::File SonvexAudioProcessor::getUserPresetsDirectory() const
{
    return applicationDataFolder().getChildFile (presetFolders[0].path);
}

void SonvexAudioProcessor::refreshUserPresetList()
{
    // Positions in the user list are indexes: their files are looked up again in the new list.
    const auto loadedFile = userPresetFileAt (userPresetFiles, bankIndex.load(), presetIndex.load());
    const auto stashedFile = stashedSlots.present
                                 ? userPresetFileAt (userPresetFiles, stashedSlots.bankIndex, stashedSlots.presetIndex)
                                 : juce::File();

    userPresetNames.clear();
    userPresetFiles.clear();

    // The folder patterns are matched here, ignoring case: JUCE's own wildcards are
    // case-sensitive on Linux.
    juce::Array<juce::File> found;
    for (const auto& folder : presetFolders)
    {
        const auto dir = applicationDataFolder().getChildFile (folder.path);
        if (! dir.isDirectory())
            continue;

        const auto extensions = juce::StringArray::fromTokens (folder.extensions, ";", {});
        for (const auto& file : dir.findChildFiles (juce::File::findFiles, false, "*"))
            for (const auto& extension : extensions)
                if (file.getFileExtension().equalsIgnoreCase (extension))
                {
                    found.add (file);
                    break;
                }
    }

    // By full path ignoring case on every platform; paths that differ only in case keep a fixed order.
    std::sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b) {
        const int order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        return order != 0 ? order < 0 : a.getFullPathName().compare (b.getFullPathName()) < 0;
    });

    for (const auto& file : found)
    {
        userPresetFiles.add (file);
        userPresetNames.add (file.getFileNameWithoutExtension());
    }

    // A file that is gone leaves its position as it was.
    if (const int moved = userPresetFiles.indexOf (loadedFile); moved >= 0 && moved != presetIndex.load())
    {
        presetIndex.store (moved);
        writeSlotsToState();
    }
    if (const int moved = userPresetFiles.indexOf (stashedFile); moved >= 0)
        stashedSlots.presetIndex = moved;
}

void SonvexAudioProcessor::loadFactoryPreset (int bank, int preset)
{
    const auto& banks = Presets::getFactoryBanks();
    if (banks.empty())
        return;

    const int b = std::clamp (bank, 0, (int) banks.size() - 1);
    const auto& presets = banks[(size_t) b].presets;
    if (presets.empty())
        return;

    const int p = std::clamp (preset, 0, (int) presets.size() - 1);
    const auto& chosen = presets[(size_t) p];
    setSlots (chosen.chords.data(), Presets::NUM_SLOTS, juce::String (chosen.name), false);
    bankIndex.store (b);
    presetIndex.store (p);
    writeSlotsToState();
}

bool SonvexAudioProcessor::loadUserPreset (int index)
{
    if (index < 0 || index >= userPresetFiles.size())
        return false;

    const auto file = userPresetFiles.getReference (index);
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;

    // Handles byte-order marks; text that is not UTF-8 is read as Windows-1252 rather than refused.
    // It reads one byte past a file that holds nothing but a UTF-8 byte-order mark: a zero byte
    // behind the data keeps that read inside the block.
    const auto size = (int) bytes.getSize();
    bytes.append ("", 1);
    const auto text = juce::String::createStringFromData (bytes.getData(), size);
    const auto root = OutsideXml::parse (text);
    if (root == nullptr || ! hasPresetRootTag (*root))
        return false;

    std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
    int filled = 0;
    for (auto* child : root->getChildIterator())
    {
        if (filled == Presets::NUM_SLOTS)
            break;
        if (! child->getTagName().equalsIgnoreCase ("SLOT"))
            continue;

        auto& chord = chords[(size_t) filled++];
        chord.name = child->getStringAttribute ("name").toStdString();
        chord.notes = parseStoredNotes (child->getStringAttribute ("notes"));
    }

    const auto label = root->hasAttribute ("name") ? root->getStringAttribute ("name")
                                                   : file.getFileNameWithoutExtension();
    setSlots (chords.data(), Presets::NUM_SLOTS, label, false);
    bankIndex.store ((int) Presets::getFactoryBanks().size());
    presetIndex.store (index);
    writeSlotsToState();
    return true;
}

bool SonvexAudioProcessor::writeUserPresetFile (const juce::File& file) const
{
    juce::XmlElement root (presetRootTags[0]);
    root.setAttribute ("name", file.getFileNameWithoutExtension());
    for (const auto& chord : slots)
    {
        auto* slot = root.createNewChildElement ("SLOT");
        slot->setAttribute ("name", juce::String (chord.name));
        slot->setAttribute ("notes", formatStoredNotes (chord.notes));
    }

    // The framework writes a temporary file beside the target and then moves it into place, so a
    // failed write leaves an earlier preset of that name whole.
    file.getParentDirectory().createDirectory();
    return root.writeTo (file);
}

void SonvexAudioProcessor::stepPreset (int delta)
{
    const auto& banks = Presets::getFactoryBanks();
    const int numBanks = (int) banks.size();
    const int b = bankIndex.load();
    const int p = presetIndex.load();

    if (b < numBanks)
    {
        // A restored custom state may leave a bank below 0: step in the bank loading would clamp to.
        const int bank = std::max (b, 0);
        const int n = (int) banks[(size_t) bank].presets.size();
        if (n > 0)
            loadFactoryPreset (bank, wrapStep (p, delta, n));
    }
    else
    {
        const int n = userPresetFiles.size();
        if (n > 0)
            loadUserPreset (wrapStep (p, delta, n));
    }
}

void SonvexAudioProcessor::timerCallback()
{
    // Trigger keys pressed between two ticks are applied as one step of their sum. While a host
    // load waits for its restore, the steps wait too: the restore applies them after the loaded
    // slots, and a step now would overwrite the loaded preset position in the tree.
    if (restorePending.load())
        return;

    if (const int steps = presetStepRequest.exchange (0); steps != 0)
        stepPreset (steps);
}
