// The first-run overlay: its layout, the key and mood picks as the host sees them, closing, and
// the overlay destroyed by its owner inside its own callbacks.
#include "support/GuiTestSupport.h"
#include "ui/kit/OnboardingOverlay.h"

#include "engine/SonvexAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// What a host hears of the processor's parameters.
struct HostListener : juce::AudioProcessorListener
{
    // Begin and end each add one to gestures, so a complete gesture counts two and a zero rules
    // out even a lone begin or end.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    int changes = 0;
    int gestures = 0;
};

// Members are destroyed in reverse order, so the overlay goes before the processor it was built
// on. It is held by pointer so that a test can destroy and rebuild it midway.
struct Onboarding : ::testing::Test
{
    Onboarding()
    {
        // At this size the 580 x 460 card lands at x = (1000 - 580) / 2 = 210 and y = (772 - 460)
        // / 2 = 156. The fixed coordinates in the tests below rest on that.
        overlay->setSize (1000, 772);
        // Listening starts once the overlay exists, so nothing sent while it was being built
        // enters the counts.
        processor.addListener (&host);
    }

    // The host dies before the processor, which would otherwise keep a dangling listener pointer.
    ~Onboarding() override { processor.removeListener (&host); }

    // Reads the value in the parameter's own units, not normalised to 0..1: F# reads as 6. The id
    // must exist, because the returned pointer is dereferenced unchecked.
    float plainValue (const char* id) { return processor.parameterTree.getRawParameterValue (id)->load(); }

    // Matches the exact text, key chips first. Needs a live overlay.
    OdChip& chipNamed (const juce::String& text)
    {
        for (auto* chips : { &overlay->keyChips, &overlay->moodChips })
            for (auto* chip : *chips)
                if (chip->text == text)
                    return *chip;
        ADD_FAILURE() << "no chip " << text;
        // ADD_FAILURE doesn't stop the test, so a valid reference still has to be returned.
        return *overlay->keyChips[0];
    }

    SonvexAudioProcessor processor;
    HostListener host;
    std::unique_ptr<OnboardingOverlay> overlay = std::make_unique<OnboardingOverlay> (processor);
};
}   // namespace

TEST_F (Onboarding, ChipsAndStartButtonSitInRowsCentredOnTheCard)
{
    struct Row
    {
        const char* what;
        juce::Component* item;
        juce::Rectangle<int> bounds;
    };
    // Gaps are 6 px. Six key chips take 6 * 62 + 5 * 6 = 402 px, so the row starts (580 - 402) / 2
    // = 89 px into the card, at 299. The last three moods take 288 px and start at 210 + 146 =
    // 356. The start button ends at 616, the card's bottom edge.
    const Row rows[] {
        { "key 0", overlay->keyChips[0], { 299, 364, 62, 38 } },
        { "key 5", overlay->keyChips[5], { 639, 364, 62, 38 } },
        { "key 6", overlay->keyChips[6], { 299, 408, 62, 38 } },
        { "key 11", overlay->keyChips[11], { 639, 408, 62, 38 } },
        { "mood 0", overlay->moodChips[0], { 307, 482, 92, 38 } },
        { "mood 3", overlay->moodChips[3], { 601, 482, 92, 38 } },
        { "mood 4", overlay->moodChips[4], { 356, 526, 92, 38 } },
        { "mood 6", overlay->moodChips[6], { 552, 526, 92, 38 } },
        { "start", &overlay->startButton, { 382, 566, 236, 50 } },
    };

    EXPECT_EQ (overlay->cardBounds, juce::Rectangle<int> (210, 156, 580, 460));
    for (const auto& row : rows)
    {
        EXPECT_EQ (row.item->getBounds(), row.bounds) << row.what;
        EXPECT_TRUE (row.item->isVisible()) << row.what;
    }

    // Odd sizes divide toward zero, and the card stays centred.
    overlay->setSize (501, 301);
    // (501 - 580) / 2 is -39.5 and (301 - 460) / 2 is -79.5; rounding down would give -40 and -80
    // instead.
    EXPECT_EQ (overlay->cardBounds, juce::Rectangle<int> (-39, -79, 580, 460));
    EXPECT_EQ (overlay->keyChips[0]->getPosition(), juce::Point<int> (-39 + 89, -79 + 208));
}

TEST_F (Onboarding, HeadingsSitClearOfEveryChip)
{
    struct Heading
    {
        const char* what;
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> expected;
        // A reference into the overlay, so it is good only while the overlay lives.
        const juce::OwnedArray<OdChip>& row;   // the chips right below it
    };
    const Heading headings[] {
        { "PICK A KEY", overlay->keyHeadingBounds(), { 210, 342, 580, 14 }, overlay->keyChips },
        { "PICK A MOOD", overlay->moodHeadingBounds(), { 210, 460, 580, 14 }, overlay->moodChips },
    };

    for (const auto& heading : headings)
    {
        SCOPED_TRACE (heading.what);
        EXPECT_EQ (heading.bounds, heading.expected);
        for (auto* chips : { &overlay->keyChips, &overlay->moodChips })
            for (auto* chip : *chips)
                EXPECT_FALSE (heading.bounds.intersects (chip->getBounds())) << chip->text;
        EXPECT_FALSE (heading.bounds.intersects (overlay->startButton.getBounds()));
        // The first chip stands for its row, since it sits in the top line. Both headings end 8 px
        // above it: 356 to 364 and 474 to 482.
        EXPECT_LE (heading.bounds.getBottom(), heading.row[0]->getY());
    }

    // The mood heading lies between the two rows of chips it separates.
    EXPECT_GE (overlay->moodHeadingBounds().getY(), overlay->keyChips[11]->getBottom());
}

TEST_F (Onboarding, ChipsCarryTheKeysAndMoods)
{
    const char* keys[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const char* moods[] { "Bright", "Moody", "Soulful", "Dark", "Dreamy", "Groovy", "Cinematic" };

    // These must stop the test on a mismatch, as the loops below dereference chips by index.
    ASSERT_EQ (overlay->keyChips.size(), 12);
    ASSERT_EQ (overlay->moodChips.size(), 7);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (overlay->keyChips[i]->text, keys[i]);
        EXPECT_EQ (overlay->keyChips[i]->colour, juce::Colour (0xffaa77d9));
        EXPECT_TRUE (overlay->keyChips[i]->big);
    }
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (overlay->moodChips[i]->text, moods[i]);
        EXPECT_EQ (overlay->moodChips[i]->colour, juce::Colour (0xffe9b94d));
        EXPECT_TRUE (overlay->moodChips[i]->big);
    }
    EXPECT_EQ (overlay->startButton.text, "START BRASKING >");
    EXPECT_EQ (overlay->startButton.fontSize, 15.0f);
}

// Four key picks and seven mood picks add up to the eleven changes expected, so a pick that also
// moved a second parameter would fail the count.
TEST_F (Onboarding, PicksSetKeyAndScaleAsPlainChangesWithoutGestures)
{
    int closes = 0;
    overlay->onClose = [&closes] { ++closes; };

    // Neighbouring picks differ, so a value left by the previous click can't satisfy the check. C
    // comes after B for this reason: its 0 has to replace an 11.
    const std::pair<const char*, float> keyPicks[] { { "F#", 6.0f }, { "B", 11.0f }, { "C", 0.0f }, { "D#", 3.0f } };
    for (auto [chip, key] : keyPicks)
    {
        gui::clickCentre (chipNamed (chip));
        EXPECT_EQ (plainValue (ParamIDs::key), key) << chip;
    }

    // clang-format off
    const std::pair<const char*, float> moodPicks[] { { "Cinematic", 2.0f }, { "Soulful", 4.0f }, { "Bright", 0.0f },
                                                      { "Moody", 1.0f },     { "Dark", 5.0f },    { "Dreamy", 6.0f },
                                                      { "Groovy", 7.0f } };
    // clang-format on
    for (auto [chip, scale] : moodPicks)
    {
        gui::clickCentre (chipNamed (chip));
        EXPECT_EQ (plainValue (ParamIDs::scale), scale) << chip;
    }

    // Each pick reached the host as a change, none inside a gesture; picks neither close the
    // overlay nor mark a chip (the owner's sync does that).
    EXPECT_EQ (host.changes, 11);
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (closes, 0);
    for (auto* chips : { &overlay->keyChips, &overlay->moodChips })
        for (auto* chip : *chips)
            EXPECT_FALSE (chip->selected) << chip->text;
}

TEST_F (Onboarding, ClicksOutsideTheCardOrOnStartClose)
{
    int closes = 0;
    overlay->onClose = [&closes] { ++closes; };

    // The card is (210, 156, 580, 460), half-open.
    // clang-format off
    const std::pair<juce::Point<float>, bool> clicks[] {
        { { 10.0f, 10.0f }, true },    { { 209.0f, 300.0f }, true }, { { 210.0f, 300.0f }, false },
        { { 789.0f, 300.0f }, false }, { { 790.0f, 300.0f }, true }, { { 500.0f, 155.0f }, true },
        { { 500.0f, 615.0f }, false }, { { 500.0f, 616.0f }, true }, { { 500.0f, 340.0f }, false },   // between the rows
        { { 364.0f, 400.0f }, false },                                                              // between two key chips
    };
    // clang-format on
    for (auto [position, closesIt] : clicks)
    {
        // Comparing with the count before each click catches a double close as well as a missing
        // one.
        const int before = closes;
        gui::click (*overlay, position, gui::rightButton);
        EXPECT_EQ (closes - before, closesIt ? 1 : 0) << position.toString();
    }

    const int before = closes;
    gui::clickCentre (overlay->startButton);
    EXPECT_EQ (closes, before + 1);

    // Calling an empty std::function throws, so these clicks pass only if the overlay checks
    // onClose first.
    overlay->onClose = nullptr;   // no owner listening: clicks do nothing
    gui::click (*overlay, { 10.0f, 10.0f });
    gui::clickCentre (overlay->startButton);
}

TEST_F (Onboarding, OwnerMayDestroyTheOverlayInsideItsCallbacks)
{
    // The reset destroys the overlay along with the callback being run, so neither the lambda nor
    // the overlay may touch the overlay's members afterwards.
    auto finish = [this] { overlay.reset(); };

    overlay->onClose = finish;
    gui::clickCentre (overlay->startButton);
    EXPECT_EQ (overlay, nullptr);

    overlay = std::make_unique<OnboardingOverlay> (processor);
    overlay->setSize (1000, 772);
    overlay->onClose = finish;
    gui::click (*overlay, { 20.0f, 20.0f });
    EXPECT_EQ (overlay, nullptr);

    // A key chip whose pick the owner answers by finishing at once.
    overlay = std::make_unique<OnboardingOverlay> (processor);
    overlay->setSize (1000, 772);
    // Here the clicked chip itself dies inside its own onClick. The pick must come first, because
    // overlay is null once finish has run.
    overlay->keyChips[4]->onClick = [this, finish] { overlay->pickKey (4); finish(); };
    gui::clickCentre (*overlay->keyChips[4]);
    EXPECT_EQ (overlay, nullptr);
    // The pick outlives the overlay because the processor holds the value.
    EXPECT_EQ (plainValue (ParamIDs::key), 4.0f);
}

TEST_F (Onboarding, Snapshots)
{
    const auto fresh = gui::writeSnapshot (*overlay, "onboarding");

    // The veil everywhere away from the content, the logo's gradient at the card's top centre.
    const juce::Colour veil (0xe60f070e);
    // The point (220, 600) is inside the card but left of the start button, so it shows that the
    // card paints no background of its own there.
    for (auto [x, y] : { std::pair { 5, 5 }, { 995, 767 }, { 220, 600 } })
        EXPECT_TRUE (gui::closeColours (fresh.getPixelAt (x, y), veil)) << x << "," << y;
    const auto logo = fresh.getPixelAt (500, 156 + 22);
    // The veil's alpha is only 0xe6, or 230, so this tells logo pixels from bare veil.
    EXPECT_GT (logo.getAlpha(), 250);
    EXPECT_GT (logo.getRed(), 0xaa - 4);
    EXPECT_LT (logo.getRed(), 0xe9 + 4);

    // As the owner's sync shows the current key and scale.
    chipNamed ("A").selected = true;
    chipNamed ("Dreamy").selected = true;
    const auto picked = gui::writeSnapshot (*overlay, "onboarding-picked");
    const auto dreamy = chipNamed ("Dreamy").getBounds();
    // The expected colour is the mood gold at alpha 0x21, about 13 percent, laid over the veil. It
    // is sampled 5 px inside the chip's left edge.
    EXPECT_TRUE (gui::closeColours (picked.getPixelAt (dreamy.getX() + 5, dreamy.getCentreY()),
                                    veil.overlaidWith (juce::Colour (0xffe9b94d).withAlpha ((juce::uint8) 0x21)), 4));
}
