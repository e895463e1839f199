/*
 * Shows the factory banks and the user's presets as a scrolling list of cards, and loads, saves
 * and restores presets through the processor. refreshList rebuilds the cards from a snapshot of
 * the processor's state, and followSlots compares that snapshot with the present state to see
 * whether a rebuild is due. A loaded card switches the mode parameter and closes the modal;
 * saving, undoing and a failed load keep it open, refresh the list where needed and report through
 * onStatus. Cards hold indexes into the processor's lists, so a changed user list must be followed
 * by refreshList.
 */
#include "PresetsModal.h"

#include "ControlGeometry.h"

#include <algorithm>

namespace
{
// Includes the dot, so it can be appended to a name or to "*" as it is.
constexpr const char* presetExtension = ".mlvpreset";

// The card grid of the list: two columns, a row every 67 px under a 20 px header.
constexpr int cardWidth = 293;
// Gaps are 9 px both ways: 302 - 293 between the columns and 67 - 58 between the rows. The right
// column ends at 302 + 293 = 595, just inside the 596 px list.
constexpr int cardHeight = 58;
constexpr int secondColumnX = 302;
constexpr int rowPitch = 67;
constexpr int headerHeight = 20;
constexpr int sectionGap = 28;

// Fills row by row, left then right: index 3 is in the right column of the second row, 20 + 67 =
// 87 px below the section's top.
juce::Rectangle<int> cardPlace (int sectionTop, int index)
{
    return { index % 2 == 1 ? secondColumnX : 0, sectionTop + headerHeight + (index / 2) * rowPitch, cardWidth, cardHeight };
}

// An odd last card takes a full row: 5 cards make 3 rows, 3 * 67 + 28 = 229. The header's 20 px
// are not added separately; the last card ends at 20 + 2 * 67 + 58 = 212, which leaves 17 px
// before the next header.
int sectionHeight (int cardCount)
{
    return ((cardCount + 1) / 2) * rowPitch + sectionGap;
}

// Searches depth first, starting with the component itself, and gives null when there is no
// browser below it.
juce::FileBrowserComponent* findFileBrowser (juce::Component& component)
{
    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&component))
        return browser;
    for (auto* child : component.getChildren())
        if (auto* browser = findFileBrowser (*child))
            return browser;
    return nullptr;
}

// JUCE's own save dialog (used where neither zenity nor kdialog is installed) opens with the keys
// on the dialog window itself, where typing goes nowhere. Its name field takes them instead, now
// and whenever the dialog gets the keyboard back (a window manager may focus it only once mapped).
void giveTheKeysToTheNameField()
{
    // With a native dialog the front modal component is no JUCE chooser, or there is none; the
    // cast then gives null and nothing is touched.
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    auto* browser = dialog != nullptr ? findFileBrowser (*dialog) : nullptr;
    if (browser == nullptr)
        return;

    // The browser's only text field of its own is the name field (its folder box is a combo box).
    for (auto* child : browser->getChildren())
        if (auto* nameField = dynamic_cast<juce::TextEditor*> (child))
        {
            // The dialog has to stop wanting the focus itself, or it would keep the keys; the
            // explicit order then makes the name field the first to receive them.
            dialog->setWantsKeyboardFocus (false);
            nameField->setExplicitFocusOrder (1);
            nameField->grabKeyboardFocus();
            return;
        }
}

// Gives an empty File when the dialog was cancelled or no result is a local file, which
// writeChosenPreset takes as nothing chosen.
juce::File firstLocalFile (const juce::FileChooser& chooser)
{
    for (const auto& url : chooser.getURLResults())
        if (url.isLocalFile())
            return url.getLocalFile();
    return {};
}

// The chosen name is kept whole ("v2.0 chords" must not become "v2.mlvpreset" and overwrite
// another preset): the extension is appended unless it is already there.
juce::File withPresetExtension (const juce::File& chosen)
{
    const auto name = chosen.getFileName();
    // "v2.0 chords" becomes "v2.0 chords.mlvpreset", while "Pad.MLVPRESET" stays as typed because
    // case is ignored.
    return name.endsWithIgnoreCase (presetExtension) ? chosen : chosen.getSiblingFile (name + presetExtension);
}

void drawTextLeft (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height)
{
    g.drawText (text, od::textBox ((float) x, (float) y, (float) width, (float) height), juce::Justification::centredLeft, true);
}
}   // namespace

//==================================================================================================
void PresetsModal::Card::mouseDown (const juce::MouseEvent&)
{
    // Called through a copy, because the click may delete this card: a failed user load rebuilds
    // the list, and a successful one closes the modal. The copy keeps the running function alive,
    // and no member is used after it.
    if (auto click = onClick)
        click();
}

void PresetsModal::Card::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto r = od::innerBounds (*this);

    g.setColour (selected ? colour.withAlpha ((juce::uint8) 0x17) : od::ink (0x08));
    g.fillRoundedRectangle (r, 12.0f);
    g.setColour (selected ? colour : od::ink (0x14));
    g.drawRoundedRectangle (r, 12.0f, 1.0f);

    g.setColour (juce::Colour (0xfff1f0fb));
    g.setFont (od::grotesk (14.0f, true));
    // The text ends at w - 36, leaving 10 px before the colour dot that starts at w - 26.
    drawTextLeft (g, name, 14, 10, w - 50, 18);

    g.setColour (juce::Colour (0xffa1929d));
    g.setFont (od::mono (10.0f));
    drawTextLeft (g, subtitle, 14, 32, w - 50, 14);

    const float centreY = (float) h / 2.0f;
    g.setColour (colour.withAlpha ((juce::uint8) 0x66));
    g.fillEllipse ((float) w - 26.0f, centreY - 6.5f, 13.0f, 13.0f);
    g.setColour (colour);
    g.fillEllipse ((float) w - 24.0f, centreY - 4.5f, 9.0f, 9.0f);
}

//==================================================================================================
void PresetsModal::ListContent::paint (juce::Graphics& g)
{
    g.setColour (od::headingGrey);
    g.setFont (od::mono (10.0f).withExtraKerningFactor (0.2f));
    for (const auto& header : headers)
        drawTextLeft (g, header.title, 2, header.y, getWidth() - 4, 14);
}

//==================================================================================================
PresetsModal::PresetsModal (SonvexAudioProcessor& p)
    : processor (p), listContent (std::make_unique<ListContent>())
{
    // False leaves the ownership with listContent; the viewport must not delete the list as well.
    viewport.setViewedComponent (listContent.get(), false);
    viewport.setScrollBarsShown (true, false);
    // Keys belong to the host: a component that wants them would take the keyboard at every click.
    // The Standalone has no host: there the list scrolls with the arrow and page keys.
    viewport.setWantsKeyboardFocus (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, od::ink (0x1f));
    addAndMakeVisible (viewport);

    closeButton.setText ("X", 12.0f, true);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    fillChip.setup ("FILL FROM SCALE", od::pink);
    // The callback may be unset, and the local copy stays valid even if the owner replaces it
    // during the call.
    fillChip.onClick = [this] {
        if (auto fill = onFillFromScale)
            fill();
    };
    saveChip.setup ("SAVE PRESET", od::gold);
    saveChip.onClick = [this] { savePreset(); };
    undoChip.setup ("UNDO SLOTS", od::lavender);
    undoChip.onClick = [this] { undoSlots(); };
    for (auto* chip : { &fillChip, &saveChip, &undoChip })
        addAndMakeVisible (chip);

    // The result arrives later through done, with an empty File on cancel. The focus help comes
    // after the launch, as there is no dialog to search before it.
    launchChooser = [] (juce::FileChooser& chooser, int chooserFlags, ChooserDone done) {
        chooser.launchAsync (chooserFlags, [done = std::move (done)] (const juce::FileChooser& closed) {
            done (firstLocalFile (closed));
        });
        giveTheKeysToTheNameField();
    };

    refreshList();
}

PresetsModal::~PresetsModal()
{
    // Detached first, so the viewport lets go of the list before the members are destroyed, in
    // whatever order that happens.
    viewport.setViewedComponent (nullptr, false);
}

PresetsModal::Source PresetsModal::currentSource() const
{
    return { processor.bankIndex.load(), processor.presetIndex.load(), processor.slotsCustom, processor.userPresetNames };
}

// Compares the same four fields that currentSource collects, without copying the name list. A
// field added to one must be added to the other, or its changes go unnoticed.
bool PresetsModal::showsCurrentSource() const
{
    return shown.bank == processor.bankIndex.load() && shown.preset == processor.presetIndex.load()
           && shown.custom == processor.slotsCustom && shown.userPresetNames == processor.userPresetNames;
}

// Cheap to call repeatedly: when nothing changed it touches no component. True means the cards
// were rebuilt.
bool PresetsModal::followSlots()
{
    if (showsCurrentSource())
        return false;

    refreshList();
    return true;
}

void PresetsModal::refreshList()
{
    // Deletes the cards, possibly including the one whose click led here, so pointers to cards do
    // not survive this call.
    listContent->cards.clear();
    listContent->headers.clear();

    // Taken before the cards are built, so selection and names come from one snapshot, the one
    // later checks compare with.
    shown = currentSource();
    const int bank = shown.bank;
    const int preset = shown.preset;
    const bool custom = shown.custom;
    const auto& banks = Presets::getFactoryBanks();
    const int numBanks = (int) banks.size();

    auto addCard = [this] (juce::Rectangle<int> place, const juce::String& name, const juce::String& subtitle,
                           juce::Colour colour, bool selected, std::function<void()> onClick) {
        // The list's array owns the card; addAndMakeVisible below just makes it a child.
        auto* card = listContent->cards.add (new Card());
        card->name = name;
        card->subtitle = subtitle;
        card->colour = colour;
        card->selected = selected;
        card->onClick = std::move (onClick);
        card->setBounds (place);
        listContent->addAndMakeVisible (card);
    };

    int y = 0;
    int runningIndex = 0;   // the factory card colours run on from bank to bank
    for (int b = 0; b < numBanks; ++b)
    {
        // A factory card is marked when its bank and index match and the slots are not custom, so
        // custom slots leave no card marked. The indexes are captured by value, since the loop
        // variables are gone when a click comes.
        const auto& presets = banks[(size_t) b].presets;
        const juce::String bankName (banks[(size_t) b].name);
        listContent->headers.push_back ({ bankName, y });

        const int n = (int) presets.size();
        for (int i = 0; i < n; ++i)
            addCard (cardPlace (y, i), juce::String (presets[(size_t) i].name), bankName, od::padColour (runningIndex + i),
                     ! custom && bank == b && preset == i, [this, b, i] { loadFactoryCard (b, i); });

        // With 8 presets in the first bank, the second starts at colour index 8 and not at 0
        // again.
        runningIndex += n;
        y += sectionHeight (n);
    }

    // Without user presets the section and its header are left out. A bank number at or beyond the
    // factory count stands for the user list, with the preset number as index into it.
    if (const int m = shown.userPresetNames.size(); m > 0)
    {
        listContent->headers.push_back ({ "USER", y });
        for (int j = 0; j < m; ++j)
            addCard (cardPlace (y, j), shown.userPresetNames[j], "User preset", od::padColour (j),
                     ! custom && bank >= numBanks && preset == j, [this, j] { loadUserCard (j); });
        y += sectionHeight (m);
    }

    // The viewport is 640 - 32 = 608 px wide, so 12 px stay free beside the list for the scroll
    // bar.
    listContent->setSize (596, y + 4);
    listContent->repaint();
}

void PresetsModal::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the card's empty parts end here and do nothing.
    if (! cardBounds.contains (e.getPosition()))
        close();
}

void PresetsModal::paint (juce::Graphics& g)
{
    od::drawPanelCard (g, cardBounds, juce::Colour (0xd10f070e), od::ink (0x17));

    g.setColour (juce::Colours::white);
    g.setFont (od::grotesk (18.0f, true).withExtraKerningFactor (0.1f));
    drawTextLeft (g, "PRESETS", cardBounds.getX() + 22, cardBounds.getY() + 22, 300, 24);
}

void PresetsModal::resized()
{
    // Set first, because the layout below, the painting and the outside-click test depend on it.
    // The size is fixed; in a smaller window the corner goes negative and the edges are cut off
    // equally.
    cardBounds = { (getWidth() - 640) / 2, (getHeight() - 620) / 2, 640, 620 };
    const int x = cardBounds.getX();
    const int y = cardBounds.getY();
    const int chipsY = cardBounds.getBottom() - 46;

    closeButton.setBounds (x + 588, y + 20, 30, 30);
    // The list ends at 62 + 500 = 562 and the chips start at 620 - 46 = 574, both from the card's
    // top, which leaves 12 px between them.
    viewport.setBounds (x + 22, y + 62, cardBounds.getWidth() - 32, cardBounds.getHeight() - 120);
    fillChip.setBounds (x + 22, chipsY, 150, 32);
    saveChip.setBounds (x + 180, chipsY, 130, 32);
    undoChip.setBounds (x + 318, chipsY, 120, 32);
}

//==================================================================================================
void PresetsModal::loadFactoryCard (int bank, int preset)
{
    processor.loadFactoryPreset (bank, preset);
    switchToChordPresets();
    // Last, so that no member is used once the owner's callback has run.
    close();
}

void PresetsModal::loadUserCard (int index)
{
    if (processor.loadUserPreset (index))
    {
        switchToChordPresets();
        close();
        return;
    }

    // The file is gone or no longer reads: say so and show the list as it is now.
    const auto name = processor.userPresetNames[index];
    // The name was copied beforehand, because the refresh may remove or move the entry at this
    // index.
    processor.refreshUserPresetList();
    refreshList();
    showStatus ("COULD NOT LOAD: " + name.toUpperCase());
}

void PresetsModal::savePreset()
{
    const auto folder = processor.getUserPresetsDirectory();
    folder.createDirectory();

    // The former chooser goes before the next is made. It is a member because the dialog runs
    // asynchronously and the chooser must outlive this method.
    fileChooser.reset();
    fileChooser = std::make_unique<juce::FileChooser> ("Save Melvaro Preset",
                                                       folder.getChildFile (juce::String ("MyPreset") + presetExtension),
                                                       juce::String ("*") + presetExtension, true);

    if (auto launch = launchChooser)
        launch (*fileChooser, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                [this] (const juce::File& chosen) { writeChosenPreset (chosen); });
}

void PresetsModal::writeChosenPreset (const juce::File& chosen)
{
    // A cancelled dialog writes nothing and shows no status.
    if (chosen == juce::File())
        return;

    const auto file = withPresetExtension (chosen);
    // The result is kept and reported at the end; the list is refreshed on failure too, so it
    // shows what the folder holds.
    const bool written = processor.writeUserPresetFile (file);

    // The cards load by index into the processor's list: both are rebuilt together.
    processor.refreshUserPresetList();
    refreshList();

    // Just the last extension is cut, so "v2.0 chords.mlvpreset" is reported as "V2.0 CHORDS".
    const auto name = file.getFileNameWithoutExtension().toUpperCase();
    showStatus ((written ? "SAVED: " : "COULD NOT SAVE: ") + name);
}

void PresetsModal::undoSlots()
{
    // False means there was nothing to bring back, so the list is left alone. After a restore the
    // modal stays open and the rebuilt list marks the card that now applies, if any.
    if (! processor.swapSlotsWithStash())
    {
        showStatus ("NOTHING TO UNDO");
        return;
    }

    refreshList();
    showStatus ("SLOTS RESTORED");
}

// setValueNotifyingHost takes a normalised value, so 1.0 selects the top end of the mode's range,
// whatever its plain values are. An unknown parameter id gives null and is passed over.
void PresetsModal::switchToChordPresets()
{
    // A one-off switch: written without a change gesture.
    if (auto* mode = processor.parameterTree.getParameter (ParamIDs::mode))
        mode->setValueNotifyingHost (1.0f);
}

void PresetsModal::close()
{
    // Called through a local copy, so the function survives if the owner destroys the modal or
    // resets onClose inside it.
    if (auto closeNow = onClose)
        closeNow();
}

void PresetsModal::showStatus (const juce::String& message)
{
    if (auto show = onStatus)
        show (message);
}
