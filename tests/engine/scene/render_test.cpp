#include "engine/components/collider_2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/font_cache.hpp"
#include "engine/render/software_canvas.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/layers.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask_2d.hpp"
#include "engine/ui/text.hpp"
#include "common/random.hpp"
#include "common/paths.hpp"
#include "common/log.hpp"
#include "engine_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

namespace enginetest {
namespace {

using engine::GameObject;

// Drops the top alpha byte so that comparisons concern colour alone: 0xFF00FF00 becomes 0x00FF00.
std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }

class RenderTest : public EngineTest {
protected:
    // The base SetUp has to run first, because E() is used right after it.
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* cam = E().CreateObject("cam");
        cam->SetLocalPosition({0, 0, -10});
        camera = cam->AddComponent<engine::Camera>();
        // The size is half the visible height: 2 x 9.6 = 19.2 units over 1920 rows gives 100
        // pixels per unit. The world origin lands on pixel (540, 960). World y grows upwards while
        // pixel rows grow downwards, so a world y of 1 is row 860.
        camera->SetOrthographicSize(9.6f);
        // Black makes "nothing drawn here" readable as 0x000000 in the tests below.
        camera->SetBackgroundColor(common::Color::Black());
    }
    // The request must come before the step, since the step is what runs the frame that draws.
    // LastFrame is dereferenced unchecked, so it relies on that frame having been produced. Each
    // call advances the scene by one frame.
    const engine::SoftwareCanvas& Render() {
        E().RequestRender();
        Step();
        return *E().LastFrame();
    }
    engine::Camera* camera = nullptr;
};

TEST(SoftwareCanvas, BlendsPremultipliedQuadsAndClipsToTheFrame) {
    engine::SoftwareCanvas canvas(8, 8);
    canvas.Begin(common::Color::Black());
    engine::QuadDesc q;
    // Corners are in canvas pixels counted from the frame's corner, not its middle. The quad runs
    // from -4 to 4, so three quarters of it lie outside the frame and must be cut off; pixels 0 to
    // 3 on each axis remain covered.
    q.corners[0] = {-4, -4};
    q.corners[1] = {4, -4};
    q.corners[2] = {4, 4};
    q.corners[3] = {-4, 4};
    // The colour is given unmultiplied: red 1 at alpha 0.5 over black must come out as 0x80, where
    // a colour taken as already multiplied would give 0xFF.
    q.top = q.bottom = {1, 0, 0, 0.5f};
    canvas.DrawQuad(q);
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFF800000u) << "half red over black";
    EXPECT_EQ(canvas.Pixel(3, 3), 0xFF800000u);
    EXPECT_EQ(canvas.Pixel(4, 4), 0xFF000000u) << "outside the quad";
}

TEST_F(RenderTest, SpritesDrawAtTheirWorldPlaceInSortingOrderWithTint) {
    auto sprite = engine::Resources::LoadSprite("Scenes/Sprites/square");  // 32 px: 0.32 units
    ASSERT_NE(sprite, nullptr);
    GameObject* a = E().CreateObject("a");
    a->SetLocalScale(5);  // 1.6 units = 160 px on the 1080 x 1920 frame
    auto* sa = a->AddComponent<engine::SpriteRenderer>();
    sa->SetSprite(sprite);
    sa->SetColor({1, 0, 0, 1});
    // The red square is created before the blue one, which keeps its default order. Red on top
    // therefore has to come from the sorting order and not from creation order.
    sa->SetSortingOrder(1);
    GameObject* b = E().CreateObject("b");
    b->SetLocalPosition({0.5f, 0, 0});
    b->SetLocalScale(5);
    auto* sb = b->AddComponent<engine::SpriteRenderer>();
    sb->SetSprite(sprite);
    sb->SetColor({0, 0, 1, 1});

    const auto& frame = Render();
    // Red covers columns 460 to 620 and blue, centred on 590, covers 510 to 670. Column 540 lies
    // in both, 660 in blue alone and 440 in neither.
    EXPECT_EQ(Rgb(frame.Pixel(540, 960)), 0xFF0000u) << "higher sorting order on top";
    EXPECT_EQ(Rgb(frame.Pixel(540 + 120, 960)), 0x0000FFu) << "only the blue square reaches there";
    EXPECT_EQ(Rgb(frame.Pixel(540 - 100, 960)), 0x000000u);
    // The square's half height is 80 pixels, so its top edge is at row 880: row 881 is inside and
    // row 879 is outside. The pair pins the edge to within a pixel or so.
    EXPECT_EQ(Rgb(frame.Pixel(540, 960 - 79)), 0xFF0000u);
    EXPECT_EQ(Rgb(frame.Pixel(540, 960 - 81)), 0x000000u);
}

TEST_F(RenderTest, ImagesFillRadiallyAndTextDraws) {
    GameObject* canvasObj = E().CreateObject("canvas");
    canvasObj->AddComponent<engine::Canvas>()->SetPlaneDistance(5);
    GameObject* ring = E().CreateObject("ring", canvasObj);
    ring->AddComponent<engine::RectTransform>()->SetSizeDelta({400, 400});
    auto* img = ring->AddComponent<engine::Image>();
    img->SetColor({0, 1, 0, 1});
    img->SetType(engine::ImageType::Filled);
    img->SetFillAmount(0.25f);  // clockwise from the top: the upper right quarter
    GameObject* label = E().CreateObject("label", canvasObj);
    auto* lr = label->AddComponent<engine::RectTransform>();
    lr->SetSizeDelta({1000, 200});
    lr->SetAnchoredPosition({0, -600});
    auto* text = label->AddComponent<engine::Text>();
    text->SetText("Hello");
    text->SetFontSize(100);

    const auto& frame = Render();
    // The ring spans 200 pixels each way from the centre, so all three sampled points lie inside
    // its full rectangle. The two black ones can only be black because the fill leaves them out.
    EXPECT_EQ(Rgb(frame.Pixel(540 + 100, 960 - 100)), 0x00FF00u);
    EXPECT_EQ(Rgb(frame.Pixel(540 - 100, 960 - 100)), 0x000000u);
    EXPECT_EQ(Rgb(frame.Pixel(540 + 100, 960 + 100)), 0x000000u);
    int lit = 0;
    // The label is centred 600 units below the middle and is 200 high, which gives rows 1460 to
    // 1659. The ring ends at row 1160, so its pixels cannot be counted as text.
    for (int y = 960 + 500; y < 960 + 700; ++y)
        for (int x = 0; x < 1080; ++x) lit += Rgb(frame.Pixel(x, y)) != 0;
    EXPECT_GT(lit, 2000) << "the text put glyphs on screen";
}

TEST_F(RenderTest, TheSameSceneRendersTheSameBytesTwice) {
    // The process id keeps test processes running at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("vexel_render_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string first;
    for (int run = 0; run < 2; ++run) {
        // The old engine is destroyed before the new one is built; assigning over it would have
        // both alive during construction. The fixture's camera pointer belongs to the old engine,
        // so it must not be used from here on.
        m_engine.reset();
        // Seeded again in each run and before the engine exists, so that both runs draw the same
        // random numbers from the start, loading included.
        common::Random::Seed(7);
        engine::EngineConfig config;
        config.headless = true;
        m_engine = std::make_unique<engine::Engine>(config);
        ASSERT_TRUE(E().LoadScene("TweenDemo"));
        // Twenty frames let the scene's movement build up, so a difference in timing or random
        // order between the runs would show in the picture.
        Step(20);
        E().RequestRender();
        Step();
        const auto file = dir / ("frame" + std::to_string(run) + ".png");
        ASSERT_TRUE(E().SaveScreenshot(file.string()));
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // The first run supplies the reference and the second is compared with it. Comparing
        // inside EXPECT_TRUE keeps a failure from printing two whole binary files.
        if (run == 0) first = ss.str();
        else EXPECT_TRUE(first == ss.str()) << "screenshots differ";
    }
    // Two empty files would also be equal; this makes sure there was a real picture to compare.
    EXPECT_GT(first.size(), 1000u);
    std::filesystem::remove_all(dir);
}

// --- colliders

class ColliderProbe : public engine::Component {
public:
    // Calls are counted instead of flagged, so a callback repeated on every overlapping frame
    // makes a test fail.
    int enters = 0;
    int exits = 0;
    void OnTriggerEnter2D(engine::Collider2D*) override { ++enters; }
    void OnTriggerExit2D(engine::Collider2D*) override { ++exits; }
};

TEST_F(EngineTest, TriggersReportEnterOnceAndExitToBothSides) {
    GameObject* zone = E().CreateObject("zone");
    // Just the zone is a trigger, and the ball has a plain collider. One trigger in the pair is
    // enough for both objects to be told.
    zone->AddComponent<engine::BoxCollider2D>()->SetTrigger(true);
    auto* zoneProbe = zone->AddComponent<ColliderProbe>();
    GameObject* ball = E().CreateObject("ball");
    ball->SetLocalPosition({5, 0, 0});
    ball->AddComponent<engine::CircleCollider2D>()->SetRadius(0.3f);
    auto* ballProbe = ball->AddComponent<ColliderProbe>();
    Step();
    EXPECT_EQ(zoneProbe->enters, 0);
    ball->SetLocalPosition({0.2f, 0, 0});
    // The overlap lasts three frames, yet each side must count a single enter.
    Step(3);
    EXPECT_EQ(zoneProbe->enters, 1);
    EXPECT_EQ(ballProbe->enters, 1);
    ball->SetLocalPosition({5, 0, 0});
    Step();
    EXPECT_EQ(zoneProbe->exits, 1);
    EXPECT_EQ(ballProbe->exits, 1);
}

// Colliders are described again only when their own object moved: a move
// or growth that comes from an ancestor must still reach them, also while
// other objects move every frame, and when its new place was read before the frame.
TEST_F(EngineTest, CollidersFollowMovesAndScalesOfTheirAncestors) {
    GameObject* zone = E().CreateObject("zone");
    zone->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
    zone->GetComponent<engine::BoxCollider2D>()->SetTrigger(true);
    auto* zoneProbe = zone->AddComponent<ColliderProbe>();
    GameObject* other = E().CreateObject("other");
    GameObject* holder = E().CreateObject("holder");
    GameObject* arm = E().CreateObject("arm", holder);
    GameObject* ball = E().CreateObject("ball", arm);
    ball->SetLocalPosition({3, 0, 0});
    ball->AddComponent<engine::CircleCollider2D>()->SetRadius(0.5f);
    float wiggle = 0;
    // The wiggle value lives outside the lambda and keeps growing across calls, so the other
    // object really has a new position in every frame.
    const auto frame = [&](int n) {
        for (int i = 0; i < n; ++i) {
            other->SetLocalPosition({wiggle += 0.01f, 0, 0});
            (void)ball->Position();  // read before the frame, as game code does: no longer dirty
            Step();
        }
    };
    frame(2);
    EXPECT_EQ(zoneProbe->enters, 0);
    // The ball's world x becomes 3 - 2.8 = 0.2, well inside the zone, which reaches from -0.5 to
    // 0.5. The ball's own local position is never touched.
    holder->SetLocalPosition({-2.8f, 0, 0});  // the ball reaches the zone through its grandparent
    frame(1);
    EXPECT_EQ(zoneProbe->enters, 1);
    holder->SetLocalPosition({0, 0, 0});
    frame(1);
    EXPECT_EQ(zoneProbe->exits, 1);
    // Grown from above: the arm's scale moves the ball to x = 1.5 and its radius to 0.25;
    // then a bigger one reaches back in.
    arm->SetLocalScale(0.5f);
    // At x = 1.5 with radius 0.25 the ball's near edge is 1.25, still outside the zone, so the
    // enter count must stay at 1.
    frame(2);
    EXPECT_EQ(zoneProbe->enters, 1);
    holder->SetLocalPosition({-0.8f, 0, 0});  // edge at 1.5 - 0.8 - 0.25 = 0.45 < 0.5
    frame(1);
    // Had the arm's scale not reached the collider, the ball would sit at 3 - 0.8 = 2.2 and its
    // edge at 1.7, and no second enter would come.
    EXPECT_EQ(zoneProbe->enters, 2);
}

TEST_F(EngineTest, RaycastsSeeOneLayerAndReportTheColliderObject) {
    const int rayLayer = engine::Layers::NameToLayer("RayLayer");
    GameObject* wall = E().CreateObject("wall");
    wall->SetTag("wall");
    wall->SetLayer(rayLayer);
    wall->SetLocalPosition({5.39f, 0, 0});
    wall->AddComponent<engine::BoxCollider2D>()->SetSize({0.98f, 40});
    GameObject* decoy = E().CreateObject("decoy");
    // The decoy stands between the ray's origin and the wall, so a cast that ignored the layer
    // mask would hit it first.
    decoy->SetLocalPosition({2, 0, 0});
    decoy->AddComponent<engine::CircleCollider2D>();  // Default layer: unseen
    Step();
    const auto hit = engine::Physics2D::Raycast({0, 0}, {1, 0}, 100, engine::LayerMask(rayLayer));
    // An assertion and not an expectation, because the next lines follow the hit's collider
    // pointer.
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit.collider->gameObject()->CompareTag("wall"));
    // The near face is the wall's centre less half its width: 5.39 - 0.49 = 4.9. The normal points
    // back along the ray, hence -1.
    EXPECT_NEAR(hit.point.x, 4.9f, 1e-4);
    EXPECT_NEAR(hit.normal.x, -1, 1e-5);
    // Colliders follow their objects without waiting for a frame.
    wall->SetLocalPosition({-5.39f, 0, 0});
    EXPECT_FALSE(engine::Physics2D::Raycast({0, 0}, {1, 0}, 100, engine::LayerMask(rayLayer)));
    // Without a mask the same ray finds the decoy, which shows that the miss above comes from the
    // wall having moved and not from casting in general.
    EXPECT_TRUE(engine::Physics2D::Raycast({0, 0}, {1, 0}, 100));
    // So do a new layer and a new offset, with nothing moving.
    wall->SetLocalPosition({5.39f, 0, 0});
    // Two quiet frames let the earlier move settle, so the change that follows is the sole reason
    // for a collider to be described again.
    Step(2);
    ASSERT_TRUE(engine::Physics2D::Raycast({0, 0}, {1, 0}, 100, engine::LayerMask(rayLayer)));
    wall->SetLayer(0);
    EXPECT_FALSE(engine::Physics2D::Raycast({0, 0}, {1, 0}, 100, engine::LayerMask(rayLayer)));
    wall->SetLayer(rayLayer);
    Step(2);
    // The offset is twice 5.39, which carries the box from x = 5.39 to -5.39 while the object
    // stays put. The ray to the right must now miss and the one to the left must hit.
    wall->GetComponent<engine::BoxCollider2D>()->SetOffset({-10.78f, 0});
    EXPECT_FALSE(engine::Physics2D::Raycast({0, 0}, {1, 0}, 100, engine::LayerMask(rayLayer)));
    EXPECT_TRUE(engine::Physics2D::Raycast({0, 0}, {-1, 0}, 100, engine::LayerMask(rayLayer)));
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(RenderTest, CanvasModesPlaceUiInTheWorldOrOverEverything) {
    // A world-space canvas at (2, 0) with 0.01 units per canvas unit, and an
    // overlay drawn over a sprite with a higher sorting order.
    engine::GameObject* world = E().CreateObject("world");
    auto* wc = world->AddComponent<engine::Canvas>();
    wc->SetRenderMode(engine::CanvasRenderMode::WorldSpace);
    world->SetLocalPosition({2, 0, 0});
    world->SetLocalScale(0.01f);
    // 100 canvas units at scale 0.01 make 1 world unit, or 100 pixels: the green square covers
    // columns 690 to 790.
    world->Rect()->SetSizeDelta({100, 100});
    world->AddComponent<engine::Image>()->SetColor({0, 1, 0, 1});

    engine::GameObject* sprite = E().CreateObject("sprite");
    auto* sr = sprite->AddComponent<engine::SpriteRenderer>();
    sr->SetSprite(engine::Resources::LoadSprite("Scenes/Sprites/square"));
    sr->SetSortingOrder(100);
    sr->SetColor({1, 0, 0, 1});
    // 0.32 units doubled is 64 pixels, so the sprite covers columns 508 to 572. It has to be wider
    // than the 20-pixel overlay spot, so that red still shows at column 565.
    sprite->SetLocalScale(2);

    engine::GameObject* overlay = E().CreateObject("overlay");
    overlay->AddComponent<engine::Canvas>()->SetRenderMode(engine::CanvasRenderMode::ScreenSpaceOverlay);
    engine::GameObject* spot = E().CreateObject("spot", overlay);
    spot->AddComponent<engine::RectTransform>()->SetSizeDelta({20, 20});
    spot->AddComponent<engine::Image>()->SetColor({0, 0, 1, 1});

    const auto& frame = Render();
    EXPECT_EQ(Rgb(frame.Pixel(540 + 200, 960)), 0x00FF00u) << "1 x 1 units at x = 2";
    EXPECT_EQ(Rgb(frame.Pixel(540 + 260, 960)), 0x000000u);
    EXPECT_EQ(Rgb(frame.Pixel(540 + 25, 960)), 0xFF0000u);
    EXPECT_EQ(Rgb(frame.Pixel(540, 960)), 0x0000FFu) << "the overlay covers the sprite";
    // Setting a UI object's world position works through the canvas.
    spot->SetPosition({-3, 4, 0});
    const auto p = engine::Camera::Main()->WorldToScreenPoint(spot->Position());
    // The world x of -3 is 300 pixels left of the centre, and the y of 4 is 400 pixels above it,
    // where screen rows are smaller.
    EXPECT_NEAR(p.x, 540 - 300, 0.5f);
    EXPECT_NEAR(p.y, 960 - 400, 0.5f);
}

// A text hands back where its line was found last frame; the handle must
// lead to that line only, and never to a line the cache has let go.
TEST_F(RenderTest, FontCacheHandlesFindTheirOwnLineAndSurviveItsRemoval) {
    engine::FontCache& fonts = engine::FontCache::Instance();
    ASSERT_TRUE(fonts.Available());
    // The cache is shared by the whole process, so lines left by earlier tests are dropped before
    // any texture is compared.
    fonts.Clear();
    // Both handles start out empty; Render takes them by reference and fills them in.
    engine::FontCache::LineHandle alphaAt, betaAt;
    const engine::TextLine alpha = fonts.Render("Bold", 30, "alpha", alphaAt);
    ASSERT_TRUE(alpha.texture);
    EXPECT_EQ(fonts.Render("Bold", 30, "alpha", alphaAt).texture, alpha.texture);
    EXPECT_EQ(fonts.Render("Bold", 30, "alpha").texture, alpha.texture) << "the same line, by look-up";
    // A handle given with another line (or size) is not trusted for it.
    engine::FontCache::LineHandle reused = alphaAt;
    // The handle here is a copy, so asking for another text with it leaves the one for "alpha" as
    // it was for the size check below.
    const engine::TextLine wide = fonts.Render("Bold", 30, "a much wider line", reused);
    EXPECT_NE(wide.texture, alpha.texture);
    EXPECT_GT(wide.width, alpha.width);
    EXPECT_NE(fonts.Render("Bold", 31, "alpha", alphaAt).texture, alpha.texture);
    const engine::TextLine beta = fonts.Render("Bold", 30, "beta", betaAt);
    // Many new lines in later frames push the old ones out; their handles
    // then find the line anew, as drawn before.
    Step();
    // These calls pass no handle, so the one for "beta" still names its old place when that line
    // has been pushed out. The count must stay above what the cache keeps, or nothing would be
    // removed.
    for (int i = 0; i < 600; ++i) fonts.Render("Bold", 30, "line " + std::to_string(i));
    Step();
    const engine::TextLine again = fonts.Render("Bold", 30, "beta", betaAt);
    ASSERT_TRUE(again.texture);
    EXPECT_NE(again.texture, beta.texture) << "rendered anew";
    EXPECT_EQ(again.width, beta.width);
    // The old texture is read after the cache has let its line go, so the returned TextLine has to
    // keep it usable on its own.
    EXPECT_EQ(again.texture->Pixels(), beta.texture->Pixels());
    fonts.Clear();
    // Clearing makes the handle stale a second time, now by emptying the cache at once and not by
    // crowding the line out.
    EXPECT_EQ(fonts.Render("Bold", 30, "beta", betaAt).width, beta.width);
}

// A face whose file is empty, cut short or not a font at all is reported
// and drawn with Bold instead, line for line as Bold draws it.
TEST_F(RenderTest, AFontFileThatCannotBeReadFallsBackToBold) {
    engine::FontCache& fonts = engine::FontCache::Instance();
    ASSERT_TRUE(fonts.Available());
    const std::string bold = common::Paths::FindAsset("Fonts/Comfortaa-Bold.ttf");
    ASSERT_FALSE(bold.empty());
    std::ifstream in(bold, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "bad-fonts";
    std::filesystem::create_directories(root / "Fonts");
    const struct {
        const char* face;
        std::string content;
    } cases[] = {{"Empty", ""}, {"CutShort", bytes.substr(0, bytes.size() / 3)}, {"NotAFont", "<html>not a font</html>"}};
    // Each stream is a temporary that closes at the end of the statement, so the contents are on
    // disk before the font code opens the file. The cut-short case keeps the start of a real font,
    // so a check of the first bytes alone would accept it.
    for (const auto& c : cases) std::ofstream(root / "Fonts" / ("Comfortaa-" + std::string(c.face) + ".ttf"), std::ios::binary) << c.content;
    const std::vector<std::string> roots = common::Paths::AssetRoots();
    std::vector<std::string> withBad{root.string()};
    // The usual roots stay in the list behind the new one, because Bold must still be found for
    // the fallback.
    withBad.insert(withBad.end(), roots.begin(), roots.end());
    common::Paths::SetAssetRoots(withBad);
    std::vector<std::string> errors;
    // The sink refers to the local error list, so it has to be removed before that list goes out
    // of scope.
    const int sink = common::Log::AddSink([&](common::LogLevel level, std::string_view message) {
        if (level == common::LogLevel::Error) errors.emplace_back(message);
    });

    const engine::TextLine expected = fonts.Render("Bold", 24, "Lucky 2,000");
    ASSERT_TRUE(expected.texture);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        // Cleared for each face, so the check for exactly one error counts the current face alone.
        errors.clear();
        const engine::TextLine line = fonts.Render(c.face, 24, "Lucky 2,000");
        ASSERT_TRUE(line.texture);
        EXPECT_EQ(line.width, expected.width);
        EXPECT_EQ(line.texture->Pixels(), expected.texture->Pixels());
        // This must hold before the first error is indexed on the next line.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.face), std::string::npos) << errors[0];
    }
    common::Log::RemoveSink(sink);
    // Asset roots are global; leaving the changed list in place would affect every later test in
    // the process.
    common::Paths::SetAssetRoots(roots);
}

// A canvas keeps its tree as a list between frames: every change to the
// tree's shape, and every change a frame reads anew (a group's alpha, a
// graphic turned off), must show in the very next frame.
TEST_F(RenderTest, CanvasesDrawTheirTreeAsItIsNow) {
    GameObject* canvasObj = E().CreateObject("canvas");
    canvasObj->AddComponent<engine::Canvas>();
    const auto image = [&](const char* name, GameObject* parent, common::Vec2 size, common::Color color) {
        GameObject* o = E().CreateObject(name, parent);
        auto* rect = o->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta(size);
        o->AddComponent<engine::Image>()->SetColor(color);
        return o;
    };
    // Red fills the whole 1080 x 1920 frame, so wherever the other images are missing or hidden
    // the pixel reads red, not the background's black.
    image("red", canvasObj, {1080, 1920}, {1, 0, 0, 1});
    GameObject* green = image("green", canvasObj, {200, 200}, {0, 1, 0, 1});
    // Each call renders a fresh frame, so every check sees the tree as it stands one frame after
    // the change before it.
    const auto centre = [&] { return Rgb(Render().Pixel(540, 960)); };
    EXPECT_EQ(centre(), 0x00FF00u);
    // Later siblings draw over earlier ones, so the first place puts green beneath red.
    green->SetAsFirstSibling();
    EXPECT_EQ(centre(), 0xFF0000u) << "moved under the red";
    // Green goes back on top first; otherwise red would show whether or not the deactivation
    // worked.
    green->SetAsLastSibling();
    green->SetActive(false);
    EXPECT_EQ(centre(), 0xFF0000u) << "deactivated";
    green->SetActive(true);
    EXPECT_EQ(centre(), 0x00FF00u);
    green->GetComponent<engine::Image>()->SetEnabled(false);
    EXPECT_EQ(centre(), 0xFF0000u) << "turned off";
    green->GetComponent<engine::Image>()->SetEnabled(true);
    auto* group = green->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(0);
    EXPECT_EQ(centre(), 0xFF0000u) << "a new group, transparent";
    group->SetAlpha(1);
    EXPECT_EQ(centre(), 0x00FF00u);
    // A child under a mask that leaves only the green square's middle.
    GameObject* blue = image("blue", green, {400, 400}, {0, 0, 1, 1});
    EXPECT_EQ(centre(), 0x0000FFu) << "a new child";
    // Column 690 is inside blue, which spans 340 to 740, but outside green, which spans 440 to
    // 640. It shows whether the child is being clipped to its parent.
    EXPECT_EQ(Rgb(Render().Pixel(540 + 150, 960)), 0x0000FFu);
    green->AddComponent<engine::RectMask2D>();
    EXPECT_EQ(Rgb(Render().Pixel(540 + 150, 960)), 0xFF0000u) << "cut by the new mask";
    EXPECT_EQ(centre(), 0x0000FFu);
    engine::Destroy(green->GetComponent<engine::RectMask2D>());
    // Destroy takes effect at the end of a frame, so one step has to pass before the drawing
    // without the mask is checked.
    Step();
    EXPECT_EQ(Rgb(Render().Pixel(540 + 150, 960)), 0x0000FFu) << "the mask is gone";
    group->SetAlpha(0);
    EXPECT_EQ(centre(), 0xFF0000u) << "the group hides its child too";
    // Green's group is still at alpha 0 here, so blue can show again only by no longer belonging
    // to it.
    blue->SetParent(canvasObj, false);
    EXPECT_EQ(centre(), 0x0000FFu) << "moved out of the group";
    engine::Destroy(blue);
    Step();
    EXPECT_EQ(centre(), 0xFF0000u) << "destroyed";
    // A canvas put under another draws with it, inside its groups; taken
    // out again, it draws on its own.
    GameObject* inner = E().CreateObject("inner");
    inner->AddComponent<engine::Canvas>();
    image("yellow", inner, {100, 100}, {1, 1, 0, 1});
    EXPECT_EQ(centre(), 0xFFFF00u);
    // The group's alpha is still 0 from the check above, so the nested canvas must vanish with it.
    inner->SetParent(green, true);
    EXPECT_EQ(centre(), 0xFF0000u) << "under the transparent group";
    group->SetAlpha(1);
    EXPECT_EQ(centre(), 0xFFFF00u);
    // Hidden again before the canvas is taken out, so yellow in the next check proves that the
    // group has lost its hold on it.
    group->SetAlpha(0);
    inner->SetParent(nullptr, true);
    EXPECT_EQ(centre(), 0xFFFF00u) << "on its own again";
}

TEST_F(RenderTest, TextWrapsBetweenWordsInsideItsRectangle) {
    engine::GameObject* canvasObj = E().CreateObject("canvas");
    canvasObj->AddComponent<engine::Canvas>();
    engine::GameObject* label = E().CreateObject("label", canvasObj);
    label->AddComponent<engine::RectTransform>()->SetSizeDelta({300, 600});
    auto* text = label->AddComponent<engine::Text>();
    text->SetText("one two three four five six");
    text->SetFontSize(60);
    text->SetAlignment(engine::TextAnchor::UpperLeft);
    const auto& frame = Render();
    // Rows of the rectangle that hold glyph pixels: several separate lines.
    int lines = 0;
    // Counts dark-to-lit changes from row to row: rows reading dark, lit, lit, dark, lit give two
    // lines. The flag carries the previous row's state, and a line needs at least one blank row
    // before the next to count separately.
    bool inLine = false;
    for (int y = 960 - 300; y < 960 + 300; ++y) {
        bool lit = false;
        for (int x = 540 - 150; x < 540 + 150 && !lit; ++x) lit = Rgb(frame.Pixel(x, y)) != 0;
        if (lit && !inLine) ++lines;
        inLine = lit;
    }
    // A lower bound, since the exact number of lines depends on the font's glyph widths.
    EXPECT_GE(lines, 3);
    // The box ends at column 690, so column 700 leaves a margin of 10 pixels for glyph edges. All
    // rows are checked, so text overflowing above or below the box on that side would show too.
    for (int y = 0; y < 1920; ++y) EXPECT_EQ(Rgb(frame.Pixel(540 + 160, y)), 0u) << "nothing right of the box, row " << y;
}

TEST_F(RenderTest, WrappedLinesComeOutEvenNeverOneWordAlone) {
    engine::FontCache& fonts = engine::FontCache::Instance();
    struct Case {
        std::string text;
        int extra;  // pixels of room past the whole text less its last word
    };
    // Boxes just too narrow for the whole sentence: a greedy break would
    // leave the last word on a line of its own.
    const Case cases[] = {{"Pop bubbles to fill the lucky wheel today", 4},
                          {"You need 4,991,660 more coins", 2},
                          {"Tip: bounce shots off the walls to reach tricky spots and earn more", 10}};
    for (const Case& c : cases) {
        const std::string head = c.text.substr(0, c.text.rfind(' '));
        const int box = fonts.MeasureWidth("Bold", 40, head) + c.extra;
        const std::vector<std::string> lines = engine::WrapText(c.text, "Bold", 40, box);
        ASSERT_GE(lines.size(), 2u) << c.text;
        std::string joined;
        int widest = 0, narrowest = box;
        for (const std::string& line : lines) {
            EXPECT_NE(line.find(' '), std::string::npos) << "a word alone: \"" << line << "\" in " << c.text;
            const int w = fonts.MeasureWidth("Bold", 40, line);
            EXPECT_LE(w, box) << line;
            widest = std::max(widest, w);
            narrowest = std::min(narrowest, w);
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, c.text) << "no word lost or moved";
        EXPECT_LT(widest - narrowest, widest / 2) << c.text;
    }
    // What fits stays on one line, and a word wider than the box stays whole.
    EXPECT_EQ(engine::WrapText("Redeem", "Bold", 40, 1000), std::vector<std::string>{"Redeem"});
    EXPECT_EQ(engine::WrapText("Redeem now", "Bold", 40, 10), (std::vector<std::string>{"Redeem", "now"}));
}

}  // namespace
}  // namespace enginetest
