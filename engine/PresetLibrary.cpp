// Factory and user presets: the user preset folders and files, loading a preset into the slots,
// and stepping through a bank or the user list.
#include "OutsideXml.h"
#include "SonvexAudioProcessor.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Where user presets are looked for, in scan order: the current folder takes every extension,
// the two folders of earlier products are read only for their own.
struct PresetFolder
{
    const char* path;         // under the user application-data folder
    const char* extensions;   // ';'-separated, compared ignoring case
};

// clang-format off
constexpr PresetFolder presetFolders[] = {
    { "Vantrel/Melvaro/Presets", ".mlvpreset;.odpreset;.sxpreset" },
    { "ZNTK/Sonvex/Presets",     ".sxpreset" },
    { "Vantrel/Oradel/Presets",  ".odpreset" },
};
// clang-format on

constexpr const char* presetRootTags[] = { "MELVARO_PRESET", "ORADEL_PRESET", "SONVEX_PRESET" };

juce::File applicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

bool hasPresetRootTag (const OutsideXml::Element& root)
{
    for (auto* tag : presetRootTags)
        if (root.tag.equalsIgnoreCase (tag))
            return true;
    return false;
}

// More than any chord holds (a chord has at most 127 distinct notes); a reader keeps no more.
constexpr size_t maxStoredNotes = 128;

// The leading decimal integer of the piece [p, end) as atoi reads it (0 when there is none),
// saturated instead of overflowing.
int leadingInteger (const char* p, const char* end)
{
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;

    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';

    int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9' && value <= (int64_t) INT_MAX + 1; ++p)
        value = value * 10 + (*p - '0');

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

// A pipe would block its reader and a device never end: presets are read from regular files only
// (also behind a link).
bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toStdString()), error);
}

// A preset file's text: UTF-16 after its byte-order mark, else UTF-8 (after a byte-order mark, if
// any) when the bytes are UTF-8, else Windows-1252, which older editors wrote. The text ends at its
// first zero byte. Empty for what is not a regular file and for a file larger than any preset.
juce::String readPresetText (const juce::File& file)
{
    if (! isRegularFile (file))
        return {};

    juce::FileInputStream in (file);
    juce::MemoryBlock block;
    const auto limit = (juce::pointer_sized_int) OutsideXml::maxInputBytes;
    if (in.failedToOpen() || in.readIntoMemoryBlock (block, limit + 1) > OutsideXml::maxInputBytes)
        return {};

    const auto* bytes = static_cast<const char*> (block.getData());
    auto size = block.getSize();
    if (size == 0)
        return {};
    if (size >= 2
        && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
            || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        return juce::String::createStringFromData (bytes, (int) size);

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }
    if (const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, size)))
        size = (size_t) (zero - bytes);

    if (OutsideXml::isUtf8 (bytes, size))
        return juce::String::fromUTF8 (bytes, (int) size);

    std::vector<juce::juce_wchar> characters (size + 1, 0);
    for (size_t i = 0; i < size; ++i)
        characters[i] = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage ((juce::uint8) bytes[i]);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

// Wraps any number of steps into 0..count-1 without overflowing.
int wrapStep (int position, int delta, int count)
{
    const auto n = (int64_t) count;
    return (int) ((((int64_t) position + delta) % n + n) % n);
}
}   // namespace

std::vector<int> SonvexAudioProcessor::parseStoredNotes (const juce::String& text)
{
    std::vector<int> notes;
    for (const char* piece = text.toRawUTF8();; ++piece)
    {
        const char* end = piece + std::strcspn (piece, " \n\r\t");
        const int note = leadingInteger (piece, end);
        if (isStorableNote (note))
            notes.push_back (note);
        if (*end == 0 || notes.size() == maxStoredNotes)
            return notes;
        piece = end;
    }
}

juce::String SonvexAudioProcessor::formatStoredNotes (const std::vector<int>& notes)
{
    std::string text;
    for (int note : notes)
        text += (text.empty() ? "" : " ") + std::to_string (note);
    return juce::String (text);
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
                if (file.getFileExtension().equalsIgnoreCase (extension) && isRegularFile (file))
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
    const auto root = OutsideXml::parse (readPresetText (file));
    if (! root || ! hasPresetRootTag (*root))
        return false;

    std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
    int filled = 0;
    for (const auto& child : root->children)
    {
        if (filled == Presets::NUM_SLOTS)
            break;
        if (! child.tag.equalsIgnoreCase ("SLOT"))
            continue;

        auto& chord = chords[(size_t) filled++];
        if (const auto* name = child.findAttribute ("name"))
            chord.name = name->toStdString();
        if (const auto* notes = child.findAttribute ("notes"))
            chord.notes = parseStoredNotes (*notes);
    }

    const auto* name = root->findAttribute ("name");
    const auto label = name != nullptr ? *name : file.getFileNameWithoutExtension();
    setSlots (chords.data(), Presets::NUM_SLOTS, label, false);
    bankIndex.store ((int) Presets::getFactoryBanks().size());
    presetIndex.store (index);
    writeSlotsToState();
    return true;
}

std::unique_ptr<juce::XmlElement> SonvexAudioProcessor::createUserPresetXml (const juce::String& name) const
{
    auto root = std::make_unique<juce::XmlElement> (presetRootTags[0]);
    root->setAttribute ("name", name);
    for (const auto& chord : slots)
    {
        auto* slot = root->createNewChildElement ("SLOT");
        slot->setAttribute ("name", juce::String (chord.name));
        slot->setAttribute ("notes", formatStoredNotes (chord.notes));
    }
    return root;
}

bool SonvexAudioProcessor::writeUserPresetFile (const juce::File& file) const
{
    // The framework writes a temporary file beside the target and then moves it into place, so a
    // failed write leaves an earlier preset of that name whole.
    file.getParentDirectory().createDirectory();
    return createUserPresetXml (file.getFileNameWithoutExtension())->writeTo (file);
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
