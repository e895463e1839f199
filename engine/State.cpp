// The saved state: the tree that the host saves, its slot and planet parts, the host's save and
// load, and the restore of slots and planets on the message thread after a load.
#include "SonvexAudioProcessor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
namespace ids
{
const juce::Identifier bankIndex ("bankIndex");
const juce::Identifier presetIndex ("presetIndex");
const juce::Identifier slotsCustom ("slotsCustom");
const juce::Identifier customLabel ("customLabel");
const juce::Identifier editorWidth ("editorWidth");
const juce::Identifier slots ("SLOTS");
const juce::Identifier slot ("SLOT");
const juce::Identifier name ("name");
const juce::Identifier notes ("notes");
const juce::Identifier planets ("PLANETS");
const juce::Identifier planet ("PLANET");
const juce::Identifier active ("active");
const juce::Identifier degree ("degree");
const juce::Identifier ring ("ring");
const juce::Identifier phase ("phase");
const juce::Identifier vel ("vel");
const juce::Identifier oct ("oct");
const juce::Identifier param ("PARAM");
const juce::Identifier value ("value");
} // namespace ids

// Deeper than any state or preset file; keeps the recursive parsing and copying of hostile input
// off the end of the stack.
constexpr int maxXmlDepth = 64;

// Accepts only XML that the framework's parser reads quietly and completely: it asserts on names
// that are not XML names, reads past the end of some broken character references, hangs on a
// processing instruction followed by text inside an element, and fetches files named in a DTD.
// Accepted: a prolog of white space, comments and processing instructions, then one element with
// ASCII names, quoted attributes, text, comments, CDATA and the five named and the numeric
// character references. Whatever follows the root element is ignored, as the parser does.
class XmlScreen
{
public:
    explicit XmlScreen (juce::String::CharPointerType text) : p (text) {}

    bool accepts()
    {
        for (;;)
        {
            skipSpaces();
            if (startsWith ("<!--"))
            {
                if (! skipPast ("<!--", "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("<?", "?>"))
                    return false;
            }
            else
            {
                return *p == '<' && element (1);
            }
        }
    }

private:
    juce::String::CharPointerType p;

    static bool isSpace (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isNameStart (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
    static bool isNameChar (juce::juce_wchar c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

    bool startsWith (const char* text) const
    {
        return p.compareUpTo (juce::CharPointer_ASCII (text), (int) std::strlen (text)) == 0;
    }

    bool skipPast (const char* opening, const char* closing)
    {
        p += (int) std::strlen (opening);
        const int at = p.indexOf (juce::CharPointer_ASCII (closing));
        if (at < 0)
            return false;
        p += at + (int) std::strlen (closing);
        return true;
    }

    void skipSpaces()
    {
        while (isSpace (*p))
            ++p;
    }

    // A name, which must end on an ASCII character: the parser's names run on through letters
    // outside ASCII, and both must end at the same place.
    juce::String name()
    {
        const auto start = p;
        if (! isNameStart (*p))
            return {};
        while (isNameChar (*p))
            ++p;
        if (*p >= 0x80)
            return {};
        return juce::String (start, p);
    }

    bool element (int depth)
    {
        if (depth > maxXmlDepth)
            return false;

        ++p;   // '<'
        const auto tag = name();
        if (tag.isEmpty())
            return false;

        for (;;)
        {
            skipSpaces();
            if (startsWith ("/>"))
            {
                p += 2;
                return true;
            }
            if (*p == '>')
            {
                ++p;
                return content (tag, depth);
            }
            if (! attribute())
                return false;
        }
    }

    bool attribute()
    {
        // A value tree decodes an attribute named "base64:..." as binary data, allocating whatever
        // size its text claims; neither a saved state nor a preset file holds one.
        const auto attributeName = name();
        if (attributeName.isEmpty() || attributeName.startsWith ("base64:"))
            return false;

        skipSpaces();
        if (*p != '=')
            return false;
        ++p;
        skipSpaces();

        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;

        for (;;)
        {
            const auto c = *p;
            if (c == 0)
                return false;
            if (c == quote)
            {
                ++p;
                return true;
            }
            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                ++p;
            }
        }
    }

    bool content (const juce::String& tag, int depth)
    {
        for (;;)
        {
            const auto c = *p;
            if (c == 0)
                return false;

            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else if (c != '<')
            {
                ++p;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("<!--", "-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("<![CDATA[", "]]>"))
                    return false;
            }
            else if (startsWith ("</"))
            {
                p += 2;
                if (name() != tag)
                    return false;
                skipSpaces();
                if (*p != '>')
                    return false;
                ++p;
                return true;
            }
            else if (! element (depth + 1))
            {
                return false;
            }
        }
    }

    // "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" (in any case, as the parser reads them) or a
    // numeric reference to a valid character.
    bool reference()
    {
        ++p;   // '&'
        for (auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const int length = (int) std::strlen (named);
            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (named), length) == 0)
            {
                p += length;
                return true;
            }
        }

        if (*p != '#')
            return false;
        ++p;

        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        int64_t code = 0;
        int digits = 0;
        for (;; ++p)
        {
            const auto c = *p;
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (c)
                                  : (c >= '0' && c <= '9' ? (int) (c - '0') : -1);
            if (digit < 0)
                break;
            if (++digits > 8)
                return false;
            code = code * (hex ? 16 : 10) + digit;
        }

        if (digits == 0 || *p != ';')
            return false;
        ++p;
        return code >= 1 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
    }
};

// A value tree keeps no text; the framework's conversion asserts on it, so it goes first.
void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}

// The text of a host blob ("VC2!", the text's length as 32 bits little-endian, the text, a closing
// 0), or nothing when the blob is not one. Invalid UTF-8 counts as unreadable.
juce::String stateBlobText (const void* data, int size)
{
    if (data == nullptr || size <= 8 || std::memcmp (data, "VC2!", 4) != 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto storedLength = (int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength <= 0)
        return {};

    const int length = std::min (size - 8, (int) storedLength);
    if (! juce::CharPointer_UTF8::isValidString (bytes + 8, length))
        return {};

    return juce::String (juce::CharPointer_UTF8 (bytes + 8), juce::CharPointer_UTF8 (bytes + 8 + length));
}

// An int as the framework reads one from text (leading white space, an optional minus, digits),
// saturated instead of wrapping.
int toSavedInt (const juce::var& value)
{
    const auto text = value.toString();
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    int64_t magnitude = 0;
    while (p.isDigit() && magnitude <= (int64_t) INT_MAX + 1)
        magnitude = magnitude * 10 + (p.getAndAdvance() - '0');

    return (int) std::clamp<int64_t> (negative ? -magnitude : magnitude, INT_MIN, INT_MAX);
}

bool toSavedBool (const juce::var& value)
{
    return value.isBool() ? (bool) value
                          : toSavedInt (value) != 0 || value.toString().trim().equalsIgnoreCase ("true");
}

int readSavedInt (const juce::ValueTree& tree, const juce::Identifier& id, int fallback)
{
    const auto* value = tree.getPropertyPointer (id);
    return value != nullptr ? toSavedInt (*value) : fallback;
}

bool readSavedBool (const juce::ValueTree& tree, const juce::Identifier& id, bool fallback)
{
    const auto* value = tree.getPropertyPointer (id);
    return value != nullptr ? toSavedBool (*value) : fallback;
}

float readSavedFloat (const juce::ValueTree& tree, const juce::Identifier& id, float fallback)
{
    const auto* value = tree.getPropertyPointer (id);
    if (value == nullptr)
        return fallback;

    // Beyond the float range becomes infinite, as it would on the FPU, but without the undefined cast.
    const auto wide = (double) *value;
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    if (wide > largest)
        return std::numeric_limits<float>::infinity();
    if (wide < -largest)
        return -std::numeric_limits<float>::infinity();
    return (float) wide;
}

// The framework's text form of a double casts a NaN to int, so a NaN is stored as text.
juce::var savedDouble (float value)
{
    return std::isnan (value) ? juce::var ("nan") : juce::var ((double) value);
}

Presets::Chord readSavedChord (const juce::ValueTree& slot)
{
    return { slot.getProperty (ids::name).toString().toStdString(),
             SonvexAudioProcessor::parseStoredNotes (slot.getProperty (ids::notes).toString()) };
}

Orbital::Planets readSavedPlanets (const juce::ValueTree& saved)
{
    Orbital::Planets restored {};
    const int count = std::min (saved.getNumChildren(), Orbital::NUM_PLANETS);
    for (int i = 0; i < count; ++i)
    {
        const auto child = saved.getChild (i);
        auto& planet = restored[(size_t) i];
        planet.active = readSavedBool (child, ids::active, planet.active);
        planet.degree = readSavedInt (child, ids::degree, planet.degree);
        planet.ring = readSavedInt (child, ids::ring, planet.ring);
        planet.phase = readSavedFloat (child, ids::phase, planet.phase);
        planet.vel = readSavedFloat (child, ids::vel, planet.vel);
        planet.oct = readSavedInt (child, ids::oct, planet.oct);
    }
    return restored;
}

// A NaN parameter value would reach the engine as NaN (and trips the framework's range check);
// without its value a parameter takes its default.
void dropNaNParameterValues (juce::ValueTree& state)
{
    for (auto child : state)
        if (child.hasType (ids::param) && child.hasProperty (ids::value)
            && std::isnan ((double) child.getProperty (ids::value)))
            child.removeProperty (ids::value, nullptr);
}
} // namespace

std::unique_ptr<juce::XmlElement> SonvexAudioProcessor::parseOutsideXml (const juce::String& text)
{
    if (! XmlScreen (text.getCharPointer()).accepts())
        return {};
    return juce::parseXML (text);
}

void SonvexAudioProcessor::writeSlotsToState()
{
    const juce::ScopedLock lock (stateLock);
    auto& state = parameterTree.state;
    state.setProperty (ids::bankIndex, bankIndex.load(), nullptr);
    state.setProperty (ids::presetIndex, presetIndex.load(), nullptr);
    state.setProperty (ids::slotsCustom, slotsCustom, nullptr);
    state.setProperty (ids::customLabel, customLabel, nullptr);

    auto saved = state.getChildWithName (ids::slots);
    if (! saved.isValid())
    {
        saved = juce::ValueTree (ids::slots);
        state.appendChild (saved, nullptr);
    }

    saved.removeAllChildren (nullptr);
    for (const auto& chord : slots)
    {
        juce::ValueTree slot (ids::slot);
        slot.setProperty (ids::name, juce::String (chord.name), nullptr);
        slot.setProperty (ids::notes, formatStoredNotes (chord.notes), nullptr);
        saved.appendChild (slot, nullptr);
    }
}

void SonvexAudioProcessor::writePlanetsToState()
{
    const juce::ScopedLock lock (stateLock);
    auto& state = parameterTree.state;
    auto saved = state.getChildWithName (ids::planets);
    if (! saved.isValid())
    {
        saved = juce::ValueTree (ids::planets);
        state.appendChild (saved, nullptr);
    }

    saved.removeAllChildren (nullptr);
    for (const auto& planet : planets)
    {
        juce::ValueTree child (ids::planet);
        child.setProperty (ids::active, planet.active, nullptr);
        child.setProperty (ids::degree, planet.degree, nullptr);
        child.setProperty (ids::ring, planet.ring, nullptr);
        child.setProperty (ids::phase, savedDouble (planet.phase), nullptr);
        child.setProperty (ids::vel, savedDouble (planet.vel), nullptr);
        child.setProperty (ids::oct, planet.oct, nullptr);
        saved.appendChild (child, nullptr);
    }
}

int SonvexAudioProcessor::getSavedEditorWidth() const
{
    const juce::ScopedLock lock (stateLock);
    return readSavedInt (parameterTree.state, ids::editorWidth, 0);
}

void SonvexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock lock (stateLock);
        copy = parameterTree.copyState();
    }

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void SonvexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = parseOutsideXml (stateBlobText (data, sizeInBytes));
    if (xml == nullptr)
        return;

    {
        const juce::ScopedLock lock (stateLock);
        const auto stateType = parameterTree.state.getType();
        if (! xml->getTagName().equalsIgnoreCase (stateType.toString()))
            return;

        xml->setTagName (stateType);
        removeTextElements (*xml);
        auto newState = juce::ValueTree::fromXml (*xml);
        dropNaNParameterValues (newState);

        parameterTree.replaceState (newState);
        restorePending.store (true);
        onboardingSeen.store (true);
    }

    triggerAsyncUpdate();
}

void SonvexAudioProcessor::handleAsyncUpdate()
{
    {
        // Held throughout, so that a host save never copies a half-restored tree and a load that
        // arrives meanwhile waits and then triggers its own restore.
        const juce::ScopedLock lock (stateLock);

        if (restorePending.exchange (false))
        {
            const auto state = parameterTree.state;
            const bool custom = readSavedBool (state, ids::slotsCustom, false);
            const int bank = readSavedInt (state, ids::bankIndex, 0);
            const int preset = readSavedInt (state, ids::presetIndex, 0);
            const auto savedSlots = state.getChildWithName (ids::slots);

            if (custom && savedSlots.getNumChildren() > 0)
            {
                std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
                const int count = std::min (savedSlots.getNumChildren(), Presets::NUM_SLOTS);
                for (int i = 0; i < count; ++i)
                    chords[(size_t) i] = readSavedChord (savedSlots.getChild (i));

                const auto label = state.hasProperty (ids::customLabel) ? state.getProperty (ids::customLabel).toString()
                                                                        : juce::String ("Custom");
                setSlots (chords.data(), count, label, true);
                bankIndex.store (bank);
                presetIndex.store (preset);
            }
            else if (bank < (int) Presets::getFactoryBanks().size())
            {
                loadFactoryPreset (bank, preset);
            }
            else
            {
                refreshUserPresetList();
                if (preset >= 0 && preset < userPresetFiles.size())
                    loadUserPreset (preset);
                else
                    loadFactoryPreset (0, 0);
            }

            const auto savedPlanets = state.getChildWithName (ids::planets);
            if (savedPlanets.getNumChildren() > 0)
                commitPlanets (readSavedPlanets (savedPlanets));
            else
                writePlanetsToState();   // the loaded state had none: keep the current ones saved
        }
    }

    if (const int steps = presetStepRequest.exchange (0); steps != 0)
        stepPreset (steps);
}
