#include "compositor/CaptionRenderer.h"
#include "compositor/KeyboardOverlayRenderer.h"
#include "compositor/LogoOverlayRenderer.h"
#include "compositor/OpeningSlide.h"
#include "compositor/TarnwickCompositor.h"
#include "compositor/TarnwickInstruction.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace zelvo {
namespace {

const Size kFrame{192, 108};

TranscriptionSegment sevenWords() {
    TranscriptionSegment s;
    s.startTime = 0;
    s.duration = 7;
    for (int i = 0; i < 7; ++i) s.words.push_back({Uuid::random(), "w" + std::to_string(i), double(i), 1.0});
    s.style.maxWordsPerLine = 3;
    return s;
}

std::vector<std::string> words(const TranscriptionSegment& s) {
    std::vector<std::string> out;
    for (const auto& w : s.words) out.push_back(w.word);
    return out;
}

TEST(Captions, ChunksOfMaxWordsAndTheirTransition) {
    const auto seg = sevenWords();
    struct Case {
        double t;
        std::vector<std::string> chunk;
        ChunkTransition transition;
    } cases[] = {
        {-1, {"w0", "w1", "w2"}, {}},  // no word started: the first chunk
        {0, {"w0", "w1", "w2"}, {}},      {2.9, {"w0", "w1", "w2"}, {}},
        {3, {"w3", "w4", "w5"}, {0, 20}}, {3.15, {"w3", "w4", "w5"}, {0.5, 10}},
        {3.3, {"w3", "w4", "w5"}, {}},    {6.5, {"w6"}, {1, 0}},
    };
    for (const auto& c : cases) {
        const auto chunk = limitedSegment(seg, 3, c.t);
        EXPECT_EQ(words(chunk), c.chunk) << c.t;
        const auto tr = chunkTransition(seg, 3, c.t);
        EXPECT_NEAR(tr.opacity, c.transition.opacity, 1e-9) << c.t;
        EXPECT_NEAR(tr.yOffset, c.transition.yOffset, 1e-9) << c.t;
    }
    EXPECT_EQ(limitedSegment(seg, 3, 4).text, "w3 w4 w5");
    EXPECT_EQ(words(limitedSegment(seg, 7, 4)).size(), 7u);
    // A count of 0 from a damaged file counts as one word, never a division by zero.
    EXPECT_EQ(words(limitedSegment(seg, 0, 4.5)), std::vector<std::string>{"w4"});
    EXPECT_NEAR(chunkTransition(seg, 0, 4.15).opacity, 0.5, 1e-9);
}

TEST(Captions, BoxPlacementStylesAndKaraoke) {
    auto seg = sevenWords();
    seg.style.fontSize = 200;  // large glyphs at 108 lines, so probes hit ink
    seg.style.maxWordsPerLine = 1;
    seg.style.backgroundColor = {0, 0, 1, 1};
    seg.style.backgroundOpacity = 1;
    seg.style.position = {0.5, 0.5};
    seg.words[0].word = "MMMM";
    std::vector<TranscriptionSegment> segs{seg};
    EXPECT_TRUE(renderCaption(segs, 7.5, kFrame).isEmpty());  // after the segment

    const Image standard = renderCaption(segs, 0.5, kFrame);
    ASSERT_FALSE(standard.isEmpty());
    const Rect e = standard.extent();
    EXPECT_NEAR(e.midX(), 96, 0.6);
    EXPECT_NEAR(e.midY(), 54, 0.6);
    EXPECT_EQ(standard.pixelAt(int(e.minX()) + 2, int(e.midY())), 0xff0000ffu);  // the box's margin

    // The spoken word is in the highlight colour; find its ink in the middle row.
    const auto hasInk = [](const Image& img, std::uint32_t colour) {
        const Rect r = img.extent();
        for (int x = int(r.minX()); x < int(r.maxX()); ++x)
            for (int y = int(r.minY()); y < int(r.maxY()); ++y)
                if (img.pixelAt(x, y) == colour) return true;
        return false;
    };
    EXPECT_TRUE(hasInk(standard, Color{1, 0.8, 0, 1}.premultipliedArgb()));
    segs[0].style.isKaraokeEnabled = false;
    EXPECT_FALSE(hasInk(renderCaption(segs, 0.5, kFrame), Color{1, 0.8, 0, 1}.premultipliedArgb()));

    // Outline draws no box but a dark rim around the letters.
    segs[0].style.style = TranscriptionStyle::CaptionStyle::outline;
    const Image outline = renderCaption(segs, 0.5, kFrame);
    EXPECT_FALSE(hasInk(outline, 0xff0000ffu));
    EXPECT_EQ(outline.pixelAt(int(outline.extent().minX()) + 1, int(outline.extent().minY()) + 1) >> 24, 0u);

    // A later chunk starts 20 pixels high and transparent, and settles over 0.3 s.
    segs[0].style.style = TranscriptionStyle::CaptionStyle::pill;
    const Image settled = renderCaption(segs, 1.5, kFrame);
    const Image rising = renderCaption(segs, 1.15, kFrame);
    EXPECT_NEAR(settled.extent().minY() - rising.extent().minY(), 10, 0.01);
}

KeyEvent key(double t, std::string c, bool modifier = false, bool shortcut = false) {
    return {Uuid::random(), t, std::move(c), modifier, shortcut};
}

std::vector<std::string> texts(const std::vector<KeyToken>& tokens) {
    std::vector<std::string> out;
    for (const auto& t : tokens) out.push_back(t.text);
    return out;
}

TEST(KeyboardOverlay, Tokens) {
    KeyboardOverlaySettings s;
    s.isEnabled = true;
    s.displayDuration = 5;
    struct Case {
        std::vector<KeyEvent> events;
        std::vector<std::string> tokens;
    } cases[] = {
        {{key(0, "h"), key(0.1, "i"), key(0.2, "Space"), key(0.3, "a"), key(0.4, "b"), key(0.5, "⌫"),
          key(0.6, "c")},
         {"hi", "ac"}},
        // Older recordings stored glyphs; they show by the Linux names.
        {{key(0, "⌘", true), key(0.1, "⌘S", false, true)}, {"Super+S"}},
        {{key(0, "⌘", true), key(0.2, "x")}, {"Super", "x"}},
        {{key(0, "⌃⇧S", false, true)}, {"Ctrl+Shift+S"}},
        // New recordings store the names.
        {{key(0, "Ctrl", true), key(0.1, "Ctrl+Shift+S", false, true)}, {"Ctrl+Shift+S"}},
        {{key(0, "A"), key(0.1, "Enter"), key(0.2, "B"), key(0.3, "Tab"), key(0.4, "c"), key(0.5, "d"),
          key(0.6, "Backspace")},
         {"a", "b", "c"}},
        {{key(0, "o"), key(0.1, "k"), key(0.2, "Esc"), key(0.3, "x")}, {"ok", "Esc", "x"}},
        {{key(0, "o"), key(0.1, "⎋")}, {"o", "Esc"}},
        {{key(0, "A"), key(0.1, "⏎"), key(0.2, "B"), key(0.3, "⇥"), key(0.4, "c")}, {"a", "b", "c"}},
        {{key(0, "a"), key(0.1, "Space"), key(0.2, "b"), key(0.3, "Space"), key(0.4, "c"), key(0.5, "Space"),
          key(0.6, "d"), key(0.7, "Space"), key(0.8, "e"), key(0.9, "Space"), key(1, "f")},
         {"c", "d", "e", "f"}},
        {{key(0, "é"), key(0.1, "⌫"), key(0.2, "⌫"), key(0.3, "x")}, {"x"}},
        {{key(-1, "old"), key(4.5, "z")}, {"z"}},  // one gone after the display duration, one not
    };
    for (const auto& c : cases) EXPECT_EQ(texts(keyboardTokens(c.events, s, 4.9)), c.tokens);

    const std::vector events{key(0, "⌘", true), key(1, "⌘C", false, true), key(2, "q")};
    s.showShortcuts = false;
    EXPECT_EQ(texts(keyboardTokens(events, s, 2.5)), (std::vector<std::string>{"Super", "q"}));
    s.showShortcuts = true;
    s.showModifierKeys = false;
    s.showRegularKeys = false;
    EXPECT_EQ(texts(keyboardTokens(events, s, 2.5)), std::vector<std::string>{"Super+C"});
    EXPECT_TRUE(keyboardTokens(events, s, 2.5)[0].isShortcut);
}

TEST(KeyboardOverlay, RowPlacementAndFade) {
    KeyboardOverlaySettings s;
    s.isEnabled = true;
    s.opacity = 1;
    s.backgroundColor = {1, 0, 0, 1};
    const std::vector events{key(0, "a")};
    const Size frame{400, 300};
    const Image bottom = renderKeyboardOverlay(events, s, false, 0, frame);
    ASSERT_FALSE(bottom.isEmpty());
    EXPECT_NEAR(bottom.extent().maxY(), 300 - 20, 0.01);
    EXPECT_NEAR(bottom.extent().midX(), 200, 0.6);
    EXPECT_NEAR(renderKeyboardOverlay(events, s, true, 0, frame).extent().maxY(), 300 - 70, 0.01);
    s.position = KeyboardOverlaySettings::OverlayPosition::topCenter;
    EXPECT_NEAR(renderKeyboardOverlay(events, s, true, 0, frame).extent().minY(), 20, 0.01);
    s.position = KeyboardOverlaySettings::OverlayPosition::bottomLeft;
    const Image left = renderKeyboardOverlay(events, s, false, 0, frame);
    EXPECT_NEAR(left.extent().minX(), 20, 0.01);
    // Fully opaque when pressed, 0.7 halfway through the display duration.
    const Point probe{left.extent().minX() + 3, left.extent().midY()};
    EXPECT_EQ(left.pixelAt(int(probe.x), int(probe.y)), 0xffff0000u);
    const Image faded = renderKeyboardOverlay(events, s, false, 1, frame);
    EXPECT_NEAR(double(faded.pixelAt(int(probe.x), int(probe.y)) >> 24), 0.7 * 255, 1.5);
    EXPECT_TRUE(renderKeyboardOverlay(events, s, false, 2, frame).isEmpty());
    s.isEnabled = false;
    EXPECT_TRUE(renderKeyboardOverlay(events, s, false, 0, frame).isEmpty());
}

TEST(Logo, CornerPlacementAndVariantByBrightness) {
    LogoOverlay overlay;
    overlay.preset = LogoPosition::bottomRight;
    overlay.size = 0.1;
    overlay.opacity = 1;
    overlay.autoSwitch = true;
    const Size frame{1920, 1080};
    const Image plain = Image::solid({1, 0, 0, 1}, {0, 0, 100, 50});
    const Image light = Image::solid({0, 0, 1, 1}, {0, 0, 100, 50});
    const Image bright = Image::solid({0.7, 0.7, 0.7, 1}, {0, 0, 1920, 1080});
    // 192 x 96 centred at (1766.4, 993.6).
    const Image out = renderLogoOverlay(bright, overlay, {&plain, true, nullptr, &light}, frame);
    EXPECT_EQ(out.pixelAt(1766, 993), 0xffff0000u);  // bright behind, no dark variant: the plain logo
    EXPECT_EQ(out.pixelAt(1766, 1045), bright.pixelAt(0, 0));
    EXPECT_EQ(out.pixelAt(1672, 993), 0xffff0000u);
    const Image dark = Image::solid({0.2, 0.2, 0.2, 1}, {0, 0, 1920, 1080});
    EXPECT_EQ(renderLogoOverlay(dark, overlay, {&plain, true, nullptr, &light}, frame).pixelAt(1766, 993),
              0xff0000ffu);
    overlay.autoSwitch = false;
    EXPECT_EQ(renderLogoOverlay(dark, overlay, {&plain, true, nullptr, &light}, frame).pixelAt(1766, 993),
              0xffff0000u);
    EXPECT_DOUBLE_EQ(sampleAverageLuminance(dark, {}), 0.5);
}

TEST(OpeningSlide, TextBoxGeometryAndOpacity) {
    const Size frame{1920, 1080};
    EXPECT_EQ(thumbnailTextOrigin({0.5, 0.5}, 100, frame), (Point{192, 490}));
    EXPECT_EQ(thumbnailTextOrigin({0, 0}, 100, frame), (Point{0, 0}));
    EXPECT_EQ(thumbnailTextOrigin({1, 1}, 100, frame), (Point{384, 980}));
    EXPECT_EQ(thumbnailTextOrigin({0.5, 0.5}, 1200, frame).y, -120);  // taller than the frame

    ThumbnailSettings slide;
    slide.overlayText = "MMMMMMMM";
    slide.textFontSize = 300;
    slide.textFontName = "No Such Family";
    slide.textFontWeight = "semibold";
    slide.textColor = {1, 1, 1, 0.5};
    slide.textPosition = {0.5, 0.5};
    const Image text = renderThumbnailText(slide, 1, kFrame);
    EXPECT_EQ(text.extent(), (Rect{0, 0, 192, 108}));
    std::uint32_t strongest = 0;
    for (int x = 0; x < 192; ++x) strongest = std::max(strongest, text.pixelAt(x, 54) >> 24);
    EXPECT_EQ(strongest, 255u);  // the caller's opacity, not the colour's alpha
    EXPECT_TRUE(renderThumbnailText(slide, 1, {0.5, 10}).isEmpty());
}

// Frames that differ in the slide's text alone are drawn over the frame under the text kept from
// the first, pixel for pixel as a frame drawn whole; the kept frame stands for everything under the
// text. Where the text does not show, nothing is kept or used.
TEST(OpeningSlide, TheFrameUnderTheTextIsKeptWhileOnlyTheTextChanges) {
    const auto model = [](const std::string& text, double blur) {
        TarnwickInstructionInputs in;
        in.timeRange = {MediaTime::zero(), MediaTime::fromSeconds(10)};
        in.background.type = BackgroundSettings::BackgroundType::color;
        in.background.color = {0, 1, 0, 1};
        in.cursorSettings.isVisible = false;
        ExportLayerInfo screen;
        screen.trackID = 1;
        screen.isScreen = true;
        screen.layer.position = {0.5, 0.5};
        screen.layer.size = {0.5, 0.5};
        in.layerInfos = {screen};
        in.thumbnailSettings.isEnabled = true;
        in.thumbnailSettings.mode = ThumbnailSettings::ThumbnailMode::textOverlay;
        in.thumbnailSettings.overlayText = text;
        in.thumbnailSettings.textFontSize = 200;
        in.thumbnailSettings.fadeDuration = 2;
        in.thumbnailSettings.backgroundBlur = blur;
        return std::make_shared<const TarnwickInstruction>(in);
    };
    const SourceFrames sources{{1, Image::solid({1, 0, 0, 1}, {0, 0, 96, 54})}};
    const auto composed = [&](const TarnwickInstruction& ins, double t,
                              TarnwickCompositor::SlideUnderlay* under) {
        std::shared_ptr<PixelBuffer> frame = Image::acquireBuffer(192, 108);
        TarnwickCompositor::compositeFrameInto(ins, sources, kFrame, t, *frame, std::nullopt, under);
        return Image::fromPixels(std::move(frame)).toQImage().copy();
    };
    struct Case {
        const char* what;
        double blur;
        double time;
        bool kept;
    };
    const Case cases[] = {
        {"blurred", 10, 0.5, true},
        {"not blurred", 0, 0.5, true},
        {"after the fade", 10, 2.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TarnwickCompositor::SlideUnderlay under;
        (void)composed(*model("W", c.blur), c.time, &under);
        EXPECT_EQ(under.image.isEmpty(), !c.kept);
        const auto typed = model("Wg", c.blur);
        EXPECT_EQ(composed(*typed, c.time, &under), composed(*typed, c.time, nullptr));
        if (!c.kept) continue;
        under.image = Image::solid({0, 0, 1, 1}, {0, 0, 192, 108}).rendered();
        EXPECT_EQ(composed(*typed, c.time, &under).pixel(1, 1), 0xff0000ffu);
    }
}

TEST(OpeningSlide, TheFrameUnderTheTextDependsOnAllButTheTextAndItsLook) {
    const ThumbnailSettings slide;
    struct Case {
        const char* what;
        std::function<void(ThumbnailSettings&)> change;
        bool same;
    };
    const Case cases[] = {
        {"text", [](ThumbnailSettings& s) { s.overlayText += "!"; }, true},
        {"font, size, weight and colour",
         [](ThumbnailSettings& s) {
             s.textFontName = "DejaVu Serif";
             s.textFontSize = 90;
             s.textFontWeight = "bold";
             s.textColor = {1, 0, 0, 1};
         },
         true},
        {"place and alignment",
         [](ThumbnailSettings& s) {
             s.textPosition = {0.2, 0.8};
             s.textAlignment = CaptionAlignment::leading;
         },
         true},
        {"blur", [](ThumbnailSettings& s) { s.backgroundBlur = 0.5; }, false},
        {"fade", [](ThumbnailSettings& s) { s.fadeDuration = 4; }, false},
        {"mode", [](ThumbnailSettings& s) { s.mode = ThumbnailSettings::ThumbnailMode::uploadedImage; },
         false},
        {"switched on", [](ThumbnailSettings& s) { s.isEnabled = true; }, false},
    };
    for (const Case& c : cases) {
        ThumbnailSettings changed = slide;
        c.change(changed);
        EXPECT_EQ(sameUnderText(slide, changed), c.same) << c.what;
    }
}

TEST(Overlays, InstructionDrawsLogoCaptionAndKeysInOrder) {
    TarnwickInstructionInputs in;
    in.timeRange = {MediaTime::zero(), MediaTime::fromSeconds(10)};
    auto seg = sevenWords();
    seg.style.position = {0.5, 0.5};
    seg.style.backgroundColor = {0, 0, 1, 1};
    seg.style.backgroundOpacity = 1;
    in.captionSegments = {seg};
    in.keyboardOverlaySettings = KeyboardOverlaySettings{};
    in.keyboardOverlaySettings->isEnabled = true;
    in.keyEvents = {key(0, "a")};
    const TarnwickInstruction ins(in);
    const Image base = Image::solid({0, 1, 0, 1}, {0, 0, 400, 300});
    const Image out = ins.renderOverlays(base, 0.5, {400, 300});
    EXPECT_EQ(out.pixelAt(5, 5), 0xff00ff00u);
    const Image caption = ins.renderCaption(0.5, {400, 300});
    EXPECT_EQ(out.pixelAt(int(caption.extent().minX()) + 2, 150), 0xff0000ffu);
    // The key row sits 70 pixels above the bottom, because captions exist.
    EXPECT_NEAR(ins.renderKeyboardOverlay(0.5, {400, 300}).extent().maxY(), 230, 0.01);
}

}  // namespace
}  // namespace zelvo
