// Loads the built LV2 bundle through lilv as an LV2 host does: instantiates the plug-in with the
// features it requires, plays a trigger key with a rolling transport and checks the chord that comes
// back, raises the chord octave by a patch:Set message, then saves the state, writes it out as Turtle,
// reads it back and restores it into a second instance, which must answer with the raised chord.
// Between blocks, with no window open, the plug-in's own message thread must sleep until it has work
// (in poll() without a timeout, not on a clock), still apply a preset step there, and end once the
// last instance is freed.
//
// Usage: melvaro_lv2_host BUNDLE_DIR PLUGIN_URI
#include "HostChecks.h"
#include "support/TemporaryHome.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <sys/syscall.h>
#include <sys/types.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

using namespace HostChecks;

namespace
{
// The host's URID table; plug-ins may map from any non-real-time thread.
class UridMap
{
public:
    // Ids are handed out as 1, 2, 3 and so on, in order of first request, and the same URI gets
    // the same id again. The lock spans both the lookup and the insertion, so two threads asking
    // for a new URI at once cannot give it two ids.
    LV2_URID map (const char* uri)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;

        // The URI is stored before the size is read, so the first one gets id 1 and 0 stays free:
        // LV2 reserves 0 for a failed mapping.
        uris.emplace_back (uri);
        const auto id = (LV2_URID) uris.size();
        ids.emplace (uri, id);
        return id;
    }

    // The reverse of map(): id 1 sits at index 0. For 0 or an id not handed out yet it returns
    // null. The returned pointer stays good after the lock is released, because appending to a
    // deque does not move the strings already in it.
    const char* unmap (LV2_URID id)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }

    // The C structs carry this object's address as their handle, and the captureless lambdas
    // convert to the plain function pointers LV2 expects. The table must therefore stay in place
    // for as long as a plug-in or the forge may call back.
    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle self, const char* uri)
                              { return static_cast<UridMap*> (self)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle self, LV2_URID id)
                                  { return static_cast<UridMap*> (self)->unmap (id); } };

private:
    std::mutex mutex;
    std::deque<std::string> uris;
    std::unordered_map<std::string, LV2_URID> ids;
};

// Maps each URI once, up front, so that building and reading a block compares plain integers
// without a lookup or a lock. The ids mean something only together with the UridMap they came
// from, which the plug-in is handed as well.
struct Urids
{
    explicit Urids (UridMap& m)
        : atomInt (m.map (LV2_ATOM__Int)),
          atomFloat (m.map (LV2_ATOM__Float)),
          atomChunk (m.map (LV2_ATOM__Chunk)),
          atomSequence (m.map (LV2_ATOM__Sequence)),
          midiEvent (m.map (LV2_MIDI__MidiEvent)),
          patchSet (m.map (LV2_PATCH__Set)),
          patchProperty (m.map (LV2_PATCH__property)),
          patchValue (m.map (LV2_PATCH__value)),
          timePosition (m.map (LV2_TIME__Position)),
          timeFrame (m.map (LV2_TIME__frame)),
          timeSpeed (m.map (LV2_TIME__speed)),
          timeBar (m.map (LV2_TIME__bar)),
          timeBarBeat (m.map (LV2_TIME__barBeat)),
          timeBeat (m.map (LV2_TIME__beat)),
          timeBeatUnit (m.map (LV2_TIME__beatUnit)),
          timeBeatsPerBar (m.map (LV2_TIME__beatsPerBar)),
          timeBeatsPerMinute (m.map (LV2_TIME__beatsPerMinute)),
          minBlockLength (m.map (LV2_BUF_SIZE__minBlockLength)),
          maxBlockLength (m.map (LV2_BUF_SIZE__maxBlockLength)),
          nominalBlockLength (m.map (LV2_BUF_SIZE__nominalBlockLength)),
          sequenceSize (m.map (LV2_BUF_SIZE__sequenceSize)),
          sampleRate (m.map (LV2_PARAMETERS__sampleRate))
    {
    }

    const LV2_URID atomInt, atomFloat, atomChunk, atomSequence, midiEvent;
    const LV2_URID patchSet, patchProperty, patchValue;
    const LV2_URID timePosition, timeFrame, timeSpeed, timeBar, timeBarBeat, timeBeat, timeBeatUnit,
        timeBeatsPerBar, timeBeatsPerMinute;
    const LV2_URID minBlockLength, maxBlockLength, nominalBlockLength, sequenceSize, sampleRate;
};

// Everything a JUCE LV2 plug-in requires (urid:map, options with the block length, bounded block
// length) and what a typical host adds.
class HostFeatures
{
public:
    // Builds a chain of pointers into this object: the options point at the value members below,
    // the features at the options, and the list at the features. A copy would still point into the
    // original, so one object is built and passed by reference. The UridMap must outlive it.
    HostFeatures (UridMap& uridMap, const Urids& urids)
    {
        // The nominal length shares the maximum's value, since run() processes blocks of exactly
        // that size. The zeroed last entry marks the end of the array for the plug-in.
        options = { { LV2_OPTIONS_INSTANCE, 0, urids.minBlockLength, sizeof (int32_t), urids.atomInt, &minBlock },
                    { LV2_OPTIONS_INSTANCE, 0, urids.maxBlockLength, sizeof (int32_t), urids.atomInt, &maxBlock },
                    { LV2_OPTIONS_INSTANCE, 0, urids.nominalBlockLength, sizeof (int32_t), urids.atomInt, &maxBlock },
                    { LV2_OPTIONS_INSTANCE, 0, urids.sequenceSize, sizeof (int32_t), urids.atomInt, &sequenceBytes },
                    { LV2_OPTIONS_INSTANCE, 0, urids.sampleRate, sizeof (float), urids.atomFloat, &rate },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };

        features = { { LV2_URID__map, &uridMap.mapFeature },
                     { LV2_URID__unmap, &uridMap.unmapFeature },
                     { LV2_OPTIONS__options, options.data() },
                     { LV2_BUF_SIZE__boundedBlockLength, nullptr } };

        // Addresses are taken once the features vector is complete, as a later growth could move
        // its elements. LV2 expects the list to end with a null pointer.
        for (auto& feature : features)
            list.push_back (&feature);
        list.push_back (nullptr);
    }

    const LV2_Feature* const* get() const { return list.data(); }

    bool provides (const char* uri) const
    {
        for (const auto& feature : features)
            if (std::strcmp (feature.URI, uri) == 0)
                return true;
        return false;
    }

    // Bytes in each atom buffer. The same number is announced to the plug-in as the sequence size
    // and compared with the minimum size each atom port asks for, so the three have to change
    // together.
    static constexpr int32_t sequenceCapacity = 65536;

private:
    int32_t minBlock = 1;
    int32_t maxBlock = blockSize;
    int32_t sequenceBytes = sequenceCapacity;
    float rate = (float) sampleRate;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> list;
};

// The lilv nodes the host asks about.
struct Nodes
{
    // Each node created here belongs to this struct and is freed in the destructor, which has to
    // run before the world itself is freed. The inner scope in main() sees to that.
    explicit Nodes (LilvWorld* w)
        : world (w),
          audioPort (lilv_new_uri (w, LV2_CORE__AudioPort)),
          controlPort (lilv_new_uri (w, LV2_CORE__ControlPort)),
          atomPort (lilv_new_uri (w, LV2_ATOM__AtomPort)),
          inputPort (lilv_new_uri (w, LV2_CORE__InputPort)),
          outputPort (lilv_new_uri (w, LV2_CORE__OutputPort)),
          midiEvent (lilv_new_uri (w, LV2_MIDI__MidiEvent)),
          minimumSize (lilv_new_uri (w, LV2_RESIZE_PORT__minimumSize)),
          patchWritable (lilv_new_uri (w, LV2_PATCH__writable))
    {
    }

    ~Nodes()
    {
        for (auto* node : { audioPort, controlPort, atomPort, inputPort, outputPort, midiEvent, minimumSize, patchWritable })
            lilv_node_free (node);
    }

    LilvWorld* world;
    LilvNode* audioPort;
    LilvNode* controlPort;
    LilvNode* atomPort;
    LilvNode* inputPort;
    LilvNode* outputPort;
    LilvNode* midiEvent;
    LilvNode* minimumSize;
    LilvNode* patchWritable;
};

// A short MIDI message and its frame offset from the start of the block. Messages of fewer than
// three bytes are padded with zeros.
struct MidiEvent
{
    uint32_t frame;
    std::array<uint8_t, 3> bytes;
};

// One plug-in instance with every port connected to a host buffer.
class Instance
{
public:
    // Instantiates, connects each port, then prepares the forge and activates. When a step fails,
    // the failure is reported and `instance` ends up null, so callers must ask isValid() before
    // running a block. The Urids and the UridMap are kept by reference and must outlive this
    // object.
    Instance (const LilvPlugin* plugin, const Nodes& nodes, const Urids& u, UridMap& m, const HostFeatures& features, Report& report)
        : urids (u), uridMap (m)
    {
        instance = lilv_plugin_instantiate (plugin, sampleRate, features.get());
        if (! report.expect (instance != nullptr, "the plug-in instantiates"))
            return;

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> defaults (numPorts);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        // Sized once, before the first port is connected: the plug-in keeps the addresses it is
        // given, and a vector that grew later would leave it with dangling ones.
        controls.resize (numPorts, 0.0f);
        audio.resize (numPorts);

        bool allConnected = true;

        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, nodes.inputPort);
            const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));

            if (lilv_port_is_a (plugin, port, nodes.audioPort))
            {
                // Inputs and outputs alike get one silent block. run() does not write to the
                // inputs, so they stay silent unless the plug-in writes to them.
                audio[index].assign (blockSize, 0.0f);
                lilv_instance_connect_port (instance, index, audio[index].data());
                if (! isInput)
                    ++audioOutputs;
            }
            else if (lilv_port_is_a (plugin, port, nodes.controlPort))
            {
                // lilv reports NaN for a port that declares no default; such a port starts at 0 so
                // that the plug-in does not read NaN.
                controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                lilv_instance_connect_port (instance, index, &controls[index]);
                controlSymbols.emplace (symbol, index);
            }
            else if (lilv_port_is_a (plugin, port, nodes.atomPort))
            {
                // The minimum size is optional: without it the node is null and the requirement
                // counts as 0 bytes.
                auto* minimum = lilv_port_get (plugin, port, nodes.minimumSize);
                const int required = minimum != nullptr ? lilv_node_as_int (minimum) : 0;
                lilv_node_free (minimum);
                // The result is accumulated rather than acted on at once, so the remaining ports
                // are still checked and reported before the constructor gives up.
                allConnected &= report.expect (required <= HostFeatures::sequenceCapacity,
                                               "atom port '" + symbol + "' fits the host's buffer");

                // There is one buffer for each direction. Elements of uint64_t give the 8-byte
                // alignment that atoms need; 65536 bytes make 8192 elements.
                auto& buffer = isInput ? atomIn : atomOut;
                buffer.assign (HostFeatures::sequenceCapacity / sizeof (uint64_t), 0);
                lilv_instance_connect_port (instance, index, buffer.data());

                if (isInput && lilv_port_supports_event (plugin, port, nodes.midiEvent))
                    hasMidiInput = true;
            }
            else
            {
                allConnected = report.expect (false, "port '" + symbol + "' is of a kind the host knows");
            }
        }

        report.expect (hasMidiInput && ! atomOut.empty(), "the plug-in has an atom MIDI input and an atom output");
        report.expect (audioOutputs == 2, "the plug-in has two audio outputs");

        // The instance was not activated yet, so it is freed without deactivating. Setting it to
        // null makes isValid() false and keeps the destructor from freeing it again.
        if (! allConnected || ! hasMidiInput || atomOut.empty())
        {
            lilv_instance_free (instance);
            instance = nullptr;
            return;
        }

        // The forge looks up the atom types through the same map as the plug-in, so both sides use
        // the same ids. Activation comes last, when the ports have their buffers.
        lv2_atom_forge_init (&forge, &uridMap.mapFeature);
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        // Deactivation pairs with the activation at the end of the constructor and has to precede
        // the free. A null instance was either not created or already freed there.
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    // A copy would free the same plug-in twice, and the ports point into this object's own
    // vectors.
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool isValid() const { return instance != nullptr; }

    // Hosts may send time:Position only when the transport changes rather than in every block.
    void sendPositionOnlyOnce() { positionInEveryBlock = false; }
    // Lends the handle for saving and restoring state; the Instance still owns and frees it.
    LilvInstance* get() const { return instance; }

    // Runs one block with a rolling transport at the test tempo, sending `events` and, when given, one
    // parameter change first; returns the MIDI the plug-in sent back.
    std::vector<MidiEvent> run (const std::vector<MidiEvent>& events,
                                std::optional<std::pair<LV2_URID, float>> parameter = std::nullopt)
    {
        // Starts again at the beginning of the input buffer, overwriting the previous block's
        // events.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), atomIn.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence;
        // A unit of 0 means that time stamps count audio frames, which is the default for run().
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        // The position goes in first, at frame 0, because events in a sequence must be in time
        // order. The first block carries it in either mode; otherwise an instance set to send it
        // once would not learn the tempo or the beat.
        if (positionInEveryBlock || playedFrames == 0)
            writePosition();

        if (parameter.has_value())
        {
            // Also stamped at frame 0 and written before the caller's events, so the new value
            // precedes a note in the same block.
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, urids.patchSet);
            lv2_atom_forge_key (&forge, urids.patchProperty);
            lv2_atom_forge_urid (&forge, parameter->first);
            lv2_atom_forge_key (&forge, urids.patchValue);
            lv2_atom_forge_float (&forge, parameter->second);
            // Closes the patch:Set object. While it is open, whatever is written counts towards
            // its size, so the next event would end up inside it.
            lv2_atom_forge_pop (&forge, &object);
        }

        // The events are written in the order given, so the caller must pass them with ascending
        // frames below the block size.
        for (const auto& event : events)
        {
            lv2_atom_forge_frame_time (&forge, event.frame);
            lv2_atom_forge_atom (&forge, (uint32_t) event.bytes.size(), urids.midiEvent);
            lv2_atom_forge_write (&forge, event.bytes.data(), (uint32_t) event.bytes.size());
        }

        // Ends the sequence, whose header now holds the total size of what was written above.
        lv2_atom_forge_pop (&forge, &sequence);

        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
        // Before each run the host presents the output buffer as a chunk whose size is the room
        // behind the header: 65536 - 8 = 65528 bytes. The plug-in overwrites this header with its
        // own, so it must be set anew for every block.
        out->atom.type = urids.atomChunk;
        out->atom.size = (uint32_t) (atomOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom));

        lilv_instance_run (instance, blockSize);
        // Advanced after the run, so the position written for a block is that of its first frame.
        playedFrames += blockSize;

        std::vector<MidiEvent> received;
        // The type is not a sequence, for instance still the chunk set above, so there are no
        // events to read.
        if (out->atom.type != urids.atomSequence)
            return received;

        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            // The output port can carry other kinds of event besides MIDI; those are skipped.
            if (event->body.type != urids.midiEvent)
                continue;

            const auto* bytes = static_cast<const uint8_t*> (LV2_ATOM_BODY_CONST (&event->body));
            MidiEvent midi { (uint32_t) event->time.frames, { 0, 0, 0 } };
            // At most three bytes are copied, as the event has no room for more; for a shorter
            // message the remaining bytes keep their zeros.
            std::memcpy (midi.bytes.data(), bytes, std::min<size_t> (event->body.size, 3));
            received.push_back (midi);
        }

        return received;
    }

    // Returns the address of the value the port is connected to, so writing through it is what the
    // plug-in reads in its next block. Null when no control port has this symbol.
    float* control (const std::string& symbol)
    {
        const auto found = controlSymbols.find (symbol);
        return found != controlSymbols.end() ? &controls[found->second] : nullptr;
    }

private:
    // Describes a rolling 4/4 transport at the start of the coming block, worked out from the
    // frames played so far. The sequence must already be open in the forge.
    void writePosition()
    {
        // Frames to seconds to beats: 132000 frames are 2.75 s, and at 120 beats a minute that is
        // beat 5.5. Below, this gives bar 1 (counted from 0) and beat 1.5 within the bar.
        const double beat = (double) playedFrames / sampleRate * tempo / 60.0;

        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, urids.timePosition);
        lv2_atom_forge_key (&forge, urids.timeFrame);
        lv2_atom_forge_long (&forge, playedFrames);
        lv2_atom_forge_key (&forge, urids.timeSpeed);
        lv2_atom_forge_float (&forge, 1.0f);
        lv2_atom_forge_key (&forge, urids.timeBar);
        lv2_atom_forge_long (&forge, (int64_t) (beat / 4.0));
        lv2_atom_forge_key (&forge, urids.timeBarBeat);
        lv2_atom_forge_float (&forge, (float) std::fmod (beat, 4.0));
        lv2_atom_forge_key (&forge, urids.timeBeat);
        lv2_atom_forge_double (&forge, beat);
        lv2_atom_forge_key (&forge, urids.timeBeatUnit);
        lv2_atom_forge_int (&forge, 4);
        lv2_atom_forge_key (&forge, urids.timeBeatsPerBar);
        lv2_atom_forge_float (&forge, 4.0f);
        lv2_atom_forge_key (&forge, urids.timeBeatsPerMinute);
        lv2_atom_forge_float (&forge, (float) tempo);
        lv2_atom_forge_pop (&forge, &object);
    }

    const Urids& urids;
    UridMap& uridMap;
    // Null means the instance is unusable: it could not be created, or its ports did not suit the
    // host.
    LilvInstance* instance = nullptr;
    LV2_Atom_Forge forge {};
    std::vector<std::vector<float>> audio;
    std::vector<float> controls;
    std::unordered_map<std::string, uint32_t> controlSymbols;
    std::vector<uint64_t> atomIn, atomOut;
    int audioOutputs = 0;
    bool hasMidiInput = false;
    // Frames run so far, which is also the first frame of the next block. While it is 0, run()
    // sends the position whatever the mode.
    int64_t playedFrames = 0;
    bool positionInEveryBlock = true;
};

// JUCE's "JUCE Plugin Message Thread", as the kernel keeps its name (15 bytes).
const char* const pluginMessageThread = "JUCE Plugin Mes";

// The id of this process's thread with the given name; 0 when there is none.
pid_t findThread (const std::string& name)
{
    // Linux lists each thread of the process as a directory named after its id, with the thread's
    // name in `comm`. The comparison is exact, so a name longer than the kernel keeps has to be
    // passed in its shortened form.
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::ifstream comm (task.path() / "comm");
        std::string line;
        // A thread may end between being listed and being opened; the read then fails and the
        // search moves on.
        if (std::getline (comm, line) && line == name)
            return (pid_t) std::stol (task.path().filename().string());
    }
    return 0;
}

// Whether the thread is caught asleep in poll() without a timeout, i.e. waiting for work rather than
// polling on a clock. Its system call is sampled until it is: an idle thread sleeps there nearly all
// the time, while a thread that sleeps between polls of zero timeout is never seen so.
bool sleepsUntilWorkArrives (pid_t thread)
{
    // For a blocked thread this file holds the number of its system call in decimal, followed by
    // the arguments in hexadecimal. For a running thread it holds a word instead, so the
    // extraction below fails and the sample is passed over.
    const auto path = "/proc/self/task/" + std::to_string (thread) + "/syscall";
    // 1000 samples with 2 ms between them: the answer is false only after at least two seconds
    // without a match.
    for (int sample = 0; sample < 1000; ++sample)
    {
        // Opened anew for each sample to read the thread's present state.
        std::ifstream file (path);
        long call = -1;
        unsigned long fds = 0, count = 0, timeout = 0;
        if (file >> call >> std::hex >> fds >> count >> timeout)
        {
#ifdef SYS_poll
            // poll() takes its timeout as an int in milliseconds, with -1 for none. The cast drops
            // the upper half of the register, so -1 is recognised whether or not it was extended
            // to 64 bits. The call number does not exist on every architecture, hence the #ifdef.
            if (call == SYS_poll && (int) timeout == -1)
                return true;
#endif
            // The third argument of ppoll() is a pointer to the timeout rather than a number, so
            // here null means waiting without a limit, while a zero timeout would show up as a
            // non-null address.
            if (call == SYS_ppoll && timeout == 0)
                return true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return false;
}

// Both messages go out at frame 0 of the block on the first MIDI channel, the low four bits of the
// status byte being 0.
MidiEvent noteOn (int note) { return { 0, { 0x90, (uint8_t) note, (uint8_t) triggerVelocity } }; }
MidiEvent noteOff (int note) { return { 0, { 0x80, (uint8_t) note, 0 } }; }

// Runs one block and passes what came back to the log. Several calls with the same log let it
// match a note-off to a note-on from an earlier block.
void runAndLog (Instance& instance, NoteLog& log, const std::vector<MidiEvent>& events,
                std::optional<std::pair<LV2_URID, float>> parameter = std::nullopt)
{
    for (const auto& event : instance.run (events, parameter))
        log.add (event.bytes.data(), event.bytes.size());
}

// Plays the trigger key for a few blocks, then releases it for a few more.
Played playTrigger (Instance& instance)
{
    NoteLog log;
    runAndLog (instance, log, { noteOn (triggerNote) });
    // Counting starts at 1 because the block with the key press is the first of the eight: 8 * 512
    // = 4096 frames, about 85 ms.
    for (int block = 1; block < blocksToSettle; ++block)
        runAndLog (instance, log, {});

    // Taken before the release, so a note-on that arrives afterwards does not count towards the
    // chord. The log still tracks which notes sound, which is what the release is judged by.
    const auto chord = log.takeNotesOn();

    runAndLog (instance, log, { noteOff (triggerNote) });
    for (int block = 1; block < blocksToSettle; ++block)
        runAndLog (instance, log, {});

    return { chord, log.stillSounding(), log.notesOffWithoutNoteOn() };
}

// Plays the trigger key, a little later again each time, until it answers with another chord than
// the factory one: a change the plug-in makes on its message thread. False if none comes in time.
bool hasChordChanged (Instance& instance)
{
    // Each attempt is a full press and release, so no key is left down between attempts. An empty
    // answer does not count as a change, because silence would also differ from the factory chord.
    return eventually ([&] {
        const auto chord = playTrigger (instance).chord;
        return ! chord.empty() && chord != factoryChord;
    }, std::chrono::milliseconds (50));
}

// Strikes the trigger key mid-block with the arpeggiator on and returns what comes back over a
// second, at absolute frames.
std::vector<std::pair<int64_t, std::array<uint8_t, 3>>> playArpeggio (Instance& instance, LV2_URID arpOn)
{
    // Meant for an instance that has not run yet: the block that switches the arpeggiator on is
    // block 0, and the loop continues from 1, so the frames below match the host's position.
    std::vector<std::pair<int64_t, std::array<uint8_t, 3>>> played;
    instance.run ({}, std::make_pair (arpOn, 1.0f));

    // Runs blocks 1 to 93, as 94 * 512 = 48128 would pass the 48000 frames of one second.
    for (int block = 1; block * blockSize < (int) sampleRate; ++block)
    {
        std::vector<MidiEvent> input;
        // The key goes down at frame 3 * 512 + 100 = 1636, away from a block boundary, and stays
        // down to the end.
        if (block == 3)
            input.push_back ({ 100, { 0x90, (uint8_t) triggerNote, (uint8_t) triggerVelocity } });

        // Absolute frames make the results of two instances comparable event by event, in timing
        // as well as in bytes.
        for (const auto& event : instance.run (input))
            played.push_back ({ (int64_t) block * blockSize + event.frame, event.bytes });
    }

    return played;
}

// Port values a saved state carries: the host's input control ports.
struct PortValues
{
    // Both are borrowed and must outlive the lilv call that is given this struct.
    Instance* instance;
    const Urids* urids;
};

// Called by lilv while it saves a state. It hands out the address of the live port value; an
// unknown symbol gives null with size and type 0.
const void* getPortValue (const char* symbol, void* userData, uint32_t* size, uint32_t* type)
{
    auto* values = static_cast<PortValues*> (userData);
    auto* value = values->instance->control (symbol);
    *size = value != nullptr ? sizeof (float) : 0;
    *type = value != nullptr ? values->urids->atomFloat : 0;
    return value;
}

// Called by lilv while it restores a state. Unknown symbols and values that are not a single float
// are ignored; otherwise the port's own storage is overwritten, so the connection made in the
// constructor stays as it is.
void setPortValue (const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type)
{
    auto* values = static_cast<PortValues*> (userData);
    if (auto* control = values->instance->control (symbol); control != nullptr && size == sizeof (float) && type == values->urids->atomFloat)
        std::memcpy (control, value, sizeof (float));
}

// The parameter whose URI ends in ":id", as listed by the plug-in's patch:writable; null when missing.
LilvNode* findParameter (LilvWorld* world, const LilvPlugin* plugin, const Nodes& nodes, const std::string& id)
{
    // The caller owns the returned node and must free it. It is a duplicate because the listing it
    // comes from is freed before returning.
    LilvNode* found = nullptr;
    auto* writable = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), nodes.patchWritable, nullptr);
    const std::string suffix = ":" + id;

    LILV_FOREACH (nodes, it, writable)
    {
        const std::string uri = lilv_node_as_uri (lilv_nodes_get (writable, it));
        // The size test comes first, so the subtraction cannot wrap around. The colon in the
        // suffix keeps an id from matching the tail of a longer one: \":arpOn\" does not match a
        // URI ending in \":myarpOn\". The first match is kept.
        if (found == nullptr && uri.size() > suffix.size()
            && uri.compare (uri.size() - suffix.size(), suffix.size(), suffix) == 0)
            found = lilv_node_duplicate (lilv_nodes_get (writable, it));
    }

    lilv_nodes_free (writable);
    return found;
}
} // namespace

// Runs the checks in sequence, each group with fresh instances in a scope of its own. It returns 2
// for wrong usage, 1 when a check failed and 0 otherwise. Most failures are recorded without
// stopping, so one run shows as many results as possible.
int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s BUNDLE_DIR PLUGIN_URI\n", argv[0]);
        return 2;
    }

    TemporaryHome home;
    Report report;

    // lilv needs a complete file URI for a bundle, and since a bundle is a directory, that URI has
    // to end with a slash.
    std::string bundlePath = std::filesystem::absolute (argv[1]).string();
    if (bundlePath.back() != '/')
        bundlePath += '/';

    // The world outlives the scope that follows, in which the nodes, states and instances that
    // depend on it are created and released.
    auto* world = lilv_world_new();
    {
        auto* bundle = lilv_new_file_uri (world, nullptr, bundlePath.c_str());
        // Loads this one bundle instead of searching the installed plug-ins, so another copy on
        // the system cannot be picked up in its place.
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        auto* pluginUri = lilv_new_uri (world, argv[2]);
        // The plug-in description belongs to the world and is not freed here.
        const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
        lilv_node_free (pluginUri);

        if (! report.expect (plugin != nullptr, std::string ("the bundle describes ") + argv[2]))
        {
            lilv_world_free (world);
            return report.exitCode();
        }

        // The order of these declarations matters: the ids and features refer to the map, and
        // destruction in reverse order keeps it alive until they are gone.
        UridMap uridMap;
        const Urids urids (uridMap);
        const HostFeatures features (uridMap, urids);
        const Nodes nodes (world);

        auto* required = lilv_plugin_get_required_features (plugin);
        LILV_FOREACH (nodes, it, required)
        {
            const char* uri = lilv_node_as_uri (lilv_nodes_get (required, it));
            report.expect (features.provides (uri), std::string ("the host provides the required feature ") + uri);
        }
        lilv_nodes_free (required);

        // Null when the parameter is not listed; the step that raises the octave is then left out.
        // Freed at the end of this scope.
        auto* chordOctave = findParameter (world, plugin, nodes, chordOctaveId);
        report.expect (chordOctave != nullptr, std::string ("the plug-in lists the writable parameter ") + chordOctaveId);

        if (auto* arpOn = findParameter (world, plugin, nodes, "arpOn"); report.expect (arpOn != nullptr, "the plug-in lists the writable parameter arpOn"))
        {
            // Two fresh instances play the same notes from frame 0 and differ in how often they
            // are told the position.
            Instance everyBlock (plugin, nodes, urids, uridMap, features, report);
            Instance onlyOnce (plugin, nodes, urids, uridMap, features, report);
            onlyOnce.sendPositionOnlyOnce();

            if (everyBlock.isValid() && onlyOnce.isValid())
            {
                // Mapping through the shared table gives the id that the plug-in gets for the same
                // URI.
                const auto urid = uridMap.map (lilv_node_as_uri (arpOn));
                const auto expected = playArpeggio (everyBlock, urid);
                // More than four events are required first, since two empty answers would be equal
                // too. If that fails, the second instance is not played.
                report.expect (expected.size() > 4 && playArpeggio (onlyOnce, urid) == expected,
                               "with time:Position in the first block only, the arpeggio keeps the host's beat grid");
            }
            lilv_node_free (arpOn);
        }

        {
            // The two instances above are gone by now, and no block is run on this one before its
            // thread is examined.
            Instance idle (plugin, nodes, urids, uridMap, features, report);
            if (idle.isValid())
            {
                const auto messageThread = findThread (pluginMessageThread);
                if (report.expect (messageThread != 0, "the plug-in runs its own message thread while no window is open"))
                    report.expect (sleepsUntilWorkArrives (messageThread),
                                   "with nothing to do, that thread sleeps in poll() without a timeout");

                // The plug-in steps its preset on that thread (on its timer): the thread must still
                // wake for its messages.
                NoteLog ignored;
                // The log is thrown away: what matters is the chord that the trigger key gives
                // afterwards, not what this key sends back.
                runAndLog (idle, ignored, { noteOn (presetNextNote) });
                runAndLog (idle, ignored, { noteOff (presetNextNote) });
                report.expect (hasChordChanged (idle), "the preset-next key, applied on that thread, changes the trigger key's chord");
            }
        }

        // Declared outside the scope below so that the state outlives the instance it was taken
        // from.
        LilvState* saved = nullptr;
        {
            Instance first (plugin, nodes, urids, uridMap, features, report);
            if (first.isValid())
            {
                report.expectPlayed (playTrigger (first), factoryChord, "a fresh instance answers the trigger key with the factory chord");

                if (chordOctave != nullptr)
                {
                    NoteLog ignored;
                    // One block without notes carries the change; the chord is then played in the
                    // blocks that follow.
                    runAndLog (first, ignored, {}, std::make_pair (uridMap.map (lilv_node_as_uri (chordOctave)), (float) raisedChordOctave));
                    report.expectPlayed (playTrigger (first), raisedChord, "after a patch:Set of the chord octave it answers with the raised chord");
                }

                PortValues values { &first, &urids };
                // The null arguments are directories for files belonging to a state, and this host
                // offers none. Port values are fetched through getPortValue during the call, so
                // `values` may live on the stack.
                saved = lilv_state_new_from_instance (plugin, first.get(), &uridMap.mapFeature, nullptr, nullptr, nullptr,
                                                      nullptr, getPortValue, &values,
                                                      LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.get());
                report.expect (saved != nullptr, "the host saves the first instance's state");
            }
        }

        // A project file round trip: the state as Turtle text and back.
        LilvState* reloaded = nullptr;
        if (saved != nullptr)
        {
            // The text is allocated by lilv, which is why it is released with lilv_free().
            char* text = lilv_state_to_string (world, &uridMap.mapFeature, &uridMap.unmapFeature, saved,
                                               "urn:melvaro:host-check-state", nullptr);
            if (report.expect (text != nullptr, "the state writes out as Turtle"))
                reloaded = lilv_state_new_from_string (world, &uridMap.mapFeature, text);
            report.expect (reloaded != nullptr, "the state reads back from Turtle");
            lilv_free (text);
            lilv_state_free (saved);
        }

        if (reloaded != nullptr)
        {
            // Created after the first instance was destroyed, with the factory chord as its
            // starting point, so the raised chord has to come from the restored state.
            Instance second (plugin, nodes, urids, uridMap, features, report);
            if (second.isValid())
            {
                PortValues values { &second, &urids };
                // Called between blocks on the thread that also runs them, so no block is in
                // progress while the state changes.
                lilv_state_restore (reloaded, second.get(), setPortValue, &values, 0, features.get());

                // The plug-in may finish a restore on its own message thread: give it a moment, as
                // the blocks of a running host would.
                Played answer;
                // `answer` keeps the last attempt, and the result of the wait is not needed: the
                // check below judges that answer, its release included, and on a timeout prints
                // the chord that was actually heard.
                eventually ([&] {
                    answer = playTrigger (second);
                    return answer.chord == raisedChord;
                }, std::chrono::milliseconds (50));
                report.expectPlayed (answer, raisedChord, "a second instance given the saved state answers with the raised chord");
            }
            lilv_state_free (reloaded);
        }

        lilv_node_free (chordOctave);
    }
    // Comes after the scope has closed, because nodes and instances must be released before their
    // world.
    lilv_world_free (world);

    // The thread is told to stop by the last instance's destructor; it may take a moment to leave.
    bool ended = false;
    // Up to 500 looks 10 ms apart, about five seconds, and it stops as soon as the thread is gone.
    for (int attempt = 0; attempt < 500 && ! ended; ++attempt)
    {
        ended = findThread (pluginMessageThread) == 0;
        if (! ended)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    report.expect (ended, "once the last instance is freed, the plug-in's message thread has ended");

    return report.exitCode();
}
