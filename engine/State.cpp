// The saved state: the tree that the host saves, its slot and planet parts, the host's save and
// load, and the restore of slots and planets on the message thread after a load.
#include "OutsideXml.h"
#include "SonvexAudioProcessor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>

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
const juce::Identifier id ("id");
const juce::Identifier value ("value");
}   // namespace ids

// The text of a host blob ("VC2!", the text's length as 32 bits little-endian, the text, a closing
// 0), which ends at its first zero byte as the framework reads it, or nothing when the blob is not
// one. Invalid UTF-8 counts as unreadable, and so does a text larger than any saved state.
juce::String stateBlobText (const void* data, int size)
{
    if (data == nullptr || size <= 8 || std::memcmp (data, "VC2!", 4) != 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto storedLength = (uint32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength == 0)
        return {};

    const auto* text = bytes + 8;
    auto length = (size_t) std::min ((uint32_t) (size - 8), storedLength);
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (size_t) (zero - text);
    if (length > OutsideXml::maxInputBytes || ! OutsideXml::isUtf8 (text, length))
        return {};

    return juce::String::fromUTF8 (text, (int) length);
}

// Sets the properties of `tree` from those attributes of `element` that are among `names`, in the
// element's order.
void copyAttributes (const OutsideXml::Element& element, juce::ValueTree& tree,
                     std::initializer_list<const juce::Identifier*> names)
{
    for (const auto& [name, value] : element.attributes)
        for (const auto* id : names)
            if (name == id->toString())
            {
                tree.setProperty (*id, value, nullptr);
                break;
            }
}

// Appends to `tree` the first `count` children of `element`, whatever their type, with those of
// their attributes that are among `names`.
void copyChildren (const OutsideXml::Element& element, juce::ValueTree& tree, size_t count,
                   std::initializer_list<const juce::Identifier*> names)
{
    for (size_t i = 0; i < std::min (count, element.children.size()); ++i)
    {
        const auto& child = element.children[i];
        juce::ValueTree kept (child.tag);
        copyAttributes (child, kept, names);
        tree.appendChild (kept, nullptr);
    }
}

// What a load keeps of a saved state: what the restore and the parameter tree read, in the
// document's order. The parameter tree takes a parameter from the last child carrying its id,
// whatever the child's type; the restore reads the first SLOTS and PLANETS children. Anything else
// would only be carried along by every later save.
juce::ValueTree keptState (const OutsideXml::Element& root, const juce::Identifier& type,
                           const juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree state (type);
    copyAttributes (root, state,
                    { &ids::bankIndex, &ids::presetIndex, &ids::slotsCustom, &ids::customLabel, &ids::editorWidth });

    std::map<juce::String, size_t> lastChildOfParameter;
    for (size_t i = 0; i < root.children.size(); ++i)
        if (const auto* id = root.children[i].findAttribute ("id");
            id != nullptr && parameters.getParameter (*id) != nullptr)
            lastChildOfParameter[*id] = i;

    bool slotsFound = false;
    bool planetsFound = false;
    for (size_t i = 0; i < root.children.size(); ++i)
    {
        const auto& child = root.children[i];
        const auto* id = child.findAttribute ("id");
        const auto parameter = id != nullptr ? lastChildOfParameter.find (*id) : lastChildOfParameter.end();
        const bool holdsParameter = parameter != lastChildOfParameter.end() && parameter->second == i;
        const bool holdsSlots = ! slotsFound && child.tag == ids::slots.toString();
        const bool holdsPlanets = ! planetsFound && child.tag == ids::planets.toString();
        if (! holdsParameter && ! holdsSlots && ! holdsPlanets)
            continue;

        juce::ValueTree kept (child.tag);
        if (holdsParameter)
            copyAttributes (child, kept, { &ids::id, &ids::value });
        if (holdsSlots)
            copyChildren (child, kept, Presets::NUM_SLOTS, { &ids::name, &ids::notes });
        if (holdsPlanets)
            copyChildren (child, kept, Orbital::NUM_PLANETS,
                          { &ids::active, &ids::degree, &ids::ring, &ids::phase, &ids::vel, &ids::oct });
        state.appendChild (kept, nullptr);
        slotsFound = slotsFound || holdsSlots;
        planetsFound = planetsFound || holdsPlanets;
    }
    return state;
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

// A bool as the framework reads one from text: a non-zero int, "true" or "yes".
bool toSavedBool (const juce::var& value)
{
    if (value.isBool())
        return (bool) value;

    const auto text = value.toString().trim();
    return toSavedInt (value) != 0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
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

// A number's text with an exponent of at most four digits. The framework reads a double's exponent
// into an int, which overflows beyond nine digits; with four, a double is already zero or infinite,
// so a longer exponent is cut to 9999 and the framework reads the same value without overflowing.
juce::var withReadableExponent (const juce::var& value)
{
    if (! value.isString())
        return value;

    // The mantissa as the framework scans it: white space, a sign, digits with at most one point.
    const auto text = value.toString();
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '-' || *p == '+')
        ++p;
    for (bool point = false; p.isDigit() || (*p == '.' && ! point); ++p)
        point = point || *p == '.';

    if (*p != 'e' && *p != 'E')
        return value;
    ++p;
    if (*p == '-' || *p == '+')
        ++p;
    while (*p == '0')
        ++p;

    const auto digits = p;
    while (p.isDigit())
        ++p;
    if (digits.lengthUpTo (p) <= 4)
        return value;

    return juce::String (text.getCharPointer(), digits) + "9999" + juce::String (p);
}

float readSavedFloat (const juce::ValueTree& tree, const juce::Identifier& id, float fallback)
{
    const auto* value = tree.getPropertyPointer (id);
    if (value == nullptr)
        return fallback;

    // Beyond the float range becomes infinite, as it would on the FPU, but without the undefined cast.
    const auto wide = (double) withReadableExponent (*value);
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

// The parameter tree takes its values from every child with an id, whatever its type. A NaN value
// would reach the engine as NaN (and trips the framework's range check): without its value the
// parameter takes its default. An exponent is cut before the framework reads it.
void screenParameterValues (juce::ValueTree& state)
{
    for (auto child : state)
    {
        const auto* value = child.getPropertyPointer (ids::value);
        if (! child.hasProperty (ids::id) || value == nullptr)
            continue;

        const auto readable = withReadableExponent (*value);
        if (std::isnan ((double) readable))
            child.removeProperty (ids::value, nullptr);
        else
            child.setProperty (ids::value, readable, nullptr);
    }
}
}   // namespace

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

void SonvexAudioProcessor::setSavedEditorWidth (int width)
{
    // Only a change is written: a host resize to the saved width notifies no listener.
    const juce::ScopedLock lock (stateLock);
    if (readSavedInt (parameterTree.state, ids::editorWidth, 0) != width)
        parameterTree.state.setProperty (ids::editorWidth, width, nullptr);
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
    const auto root = OutsideXml::parse (stateBlobText (data, sizeInBytes));
    if (! root)
        return;

    {
        const juce::ScopedLock lock (stateLock);
        const auto stateType = parameterTree.state.getType();
        if (! root->tag.equalsIgnoreCase (stateType.toString()))
            return;

        auto newState = keptState (*root, stateType, parameterTree);
        screenParameterValues (newState);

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
