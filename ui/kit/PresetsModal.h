#pragma once

#include "OdChip.h"
#include "OdTextButton.h"
#include "Theme.h"
#include "engine/SonvexAudioProcessor.h"

#include <functional>
#include <memory>
#include <vector>

// The preset browser: an overlay with the factory banks and the user's presets as cards that load
// into the slots, and chips that fill the pads from the scale, save the slots as a user preset and
// swap them with the copy kept before the last slot change. The owner destroys it when it asks to
// close; every path that asks does so last.
//
// The slots may change under the open browser (a dropped file, a preset loaded or stepped, a host's
// restore): the list then shows the card they came from, or none when they are custom.
class PresetsModal : public juce::Component
{
public:
    // One preset in the list; a mouse-down reports the click.
    class Card : public juce::Component
    {
    public:
        Card() = default;

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        std::function<void()> onClick;
        juce::String name;
        juce::String subtitle;
        juce::Colour colour { od::lavender };
        bool selected = false;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Card)
    };

    // The scrolled list: the cards under their bank headers.
    class ListContent : public juce::Component
    {
    public:
        struct Header
        {
            juce::String title;
            int y = 0;   // top, in list coordinates
        };

        ListContent() = default;

        void paint (juce::Graphics& g) override;

        juce::OwnedArray<Card> cards;
        std::vector<Header> headers;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListContent)
    };

    // Shows the save dialog and hands the chosen file to `done` (an empty file when cancelled).
    using ChooserDone = std::function<void (const juce::File& chosen)>;
    using ChooserLaunch = std::function<void (juce::FileChooser& chooser, int chooserFlags, ChooserDone done)>;

    explicit PresetsModal (SonvexAudioProcessor& processor);
    ~PresetsModal() override;

    // Rebuilds the cards from the processor's banks, user presets and preset position.
    void refreshList();
    // Rebuilds them when the preset position or the user presets are no longer those the list was
    // built from; true when it did. The owner calls it on every sync tick.
    bool followSlots();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onClose;   // the owner may destroy the panel inside the call
    std::function<void (const juce::String& message)> onStatus;
    std::function<void()> onFillFromScale;
    SonvexAudioProcessor& processor;
    juce::Viewport viewport;   // shows listContent without owning it
    std::unique_ptr<ListContent> listContent;
    OdTextButton closeButton;
    OdChip fillChip, saveChip, undoChip;
    std::unique_ptr<juce::FileChooser> fileChooser;   // the save dialog, kept until the next save
    juce::Rectangle<int> cardBounds;

    // The dialog's launch, by default the chooser's own asynchronous one; tests hand back a file.
    ChooserLaunch launchChooser;

private:
    // What the list was built from.
    struct Source
    {
        int bank = 0;
        int preset = 0;
        bool custom = false;
        juce::StringArray userPresetNames;
    };

    Source currentSource() const;
    bool showsCurrentSource() const;   // compares without copying, as every sync tick asks

    Source shown;

    void loadFactoryCard (int bank, int preset);
    void loadUserCard (int index);
    void savePreset();
    void writeChosenPreset (const juce::File& chosen);
    void undoSlots();
    void switchToChordPresets();

    // Each calls a copy of its callback: the owner may destroy the panel inside it.
    void close();
    void showStatus (const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsModal)
};
