/*
 * Checks the helpers that find, attach and instantiate UI objects, and the loaders that turn short
 * resource names into sprites. The object tests build small trees and compare the returned
 * pointers, so they prove which object was found and not just that one was. The language test
 * writes an asset folder of its own and switches two static settings, the asset roots and the
 * language, clearing the resource cache before and after.
 */
#include "support/common_scene.hpp"

#include <fstream>

#include "engine/ui/text.hpp"
#include "ui/local_language.hpp"
#include "ui/res_load.hpp"
#include "ui/sprite_load.hpp"
#include "ui/strings_template.hpp"
#include "engine/ui/image.hpp"
#include "ui_fixture.hpp"

namespace uitest {
namespace {

using support::CommonScene;

TEST_F(UITest, DeepSearchPrefersADirectChildOverAnEarlierDeeperOne) {
    // Two objects are named target: one under a, created first, and one directly under root. A
    // plain depth-first walk would enter a first and return deep, so expecting direct shows that
    // an object's own children are checked before going down.
    engine::GameObject* root = E().CreateObject("root");
    engine::GameObject* a = E().CreateObject("a", root);
    engine::GameObject* deep = E().CreateObject("target", a);
    engine::GameObject* direct = E().CreateObject("target", root);
    engine::GameObject* b = E().CreateObject("b", root);
    engine::GameObject* onlyDeep = E().CreateObject("leaf", E().CreateObject("c", b));

    EXPECT_EQ(CommonScene::FindChild(root, "target"), direct);
    EXPECT_EQ(CommonScene::FindChildDeep(root, "target"), direct);
    EXPECT_EQ(CommonScene::FindChildDeep(a, "target"), deep);
    EXPECT_EQ(CommonScene::FindChild(root, "leaf"), nullptr);
    EXPECT_EQ(CommonScene::FindChildDeep(root, "leaf"), onlyDeep);
    EXPECT_EQ(CommonScene::FindChildDeep(nullptr, "leaf"), nullptr);
    EXPECT_EQ(CommonScene::FindChild(nullptr, "a"), nullptr);

    onlyDeep->AddComponent<engine::Text>();
    // The component lookup searches deep as well, since leaf sits three levels below root. An
    // object that is found but lacks the component gives null, as a does.
    EXPECT_NE(CommonScene::FindComponent<engine::Text>(root, "leaf"), nullptr);
    EXPECT_EQ(CommonScene::FindComponent<engine::Text>(root, "a"), nullptr);
}

TEST_F(UITest, AddChildTakesTheParentsLayerAndResetsTheTransform) {
    engine::GameObject* parent = E().CreateObject("parent");
    parent->SetLayer(5);
    parent->SetLocalPosition({10, 10, 0});
    engine::GameObject* child = E().CreateObject("child");
    // Position, scale and rotation all start away from their defaults, so a reset that leaves one
    // of them out shows up below.
    child->SetLocalPosition({3, 4, 5});
    child->SetLocalScale(2.0f);
    child->SetLocalRotationZ(30);
    EXPECT_EQ(CommonScene::AddChild(parent, child, true), child);
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(child->Layer(), 5);
    EXPECT_FLOAT_EQ(child->LocalPosition().x, 0);
    EXPECT_FLOAT_EQ(child->LocalScale().x, 1);
    EXPECT_FLOAT_EQ(child->LocalRotationZ(), 0);

    engine::GameObject* other = E().CreateObject("other");
    // Without the flag the child keeps its own layer 0, although the parent is on layer 5.
    CommonScene::AddChild(parent, other, false);
    EXPECT_EQ(other->Layer(), 0);
}

TEST_F(UITest, TemplatesWithoutALanguageCopyTakeTheStringTable) {
    engine::GameObject* parent = E().CreateObject("parent");
    engine::GameObject* made = CommonScene::InstantiateDump("Prefabs/UI/AwardEffect", parent, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Parent(), parent);
    // Texts named with "@" are filled; the others are left alone.
    engine::GameObject* label = E().CreateObject("@claim", made);
    auto* text = label->AddComponent<engine::Text>();
    CommonScene::ApplyStringsTemplate(made);
    EXPECT_EQ(text->GetText(), ui::StringsTemplate::Tem("@claim")->text);
    EXPECT_EQ(text->FontSize(), ui::StringsTemplate::Tem("@claim")->fontSize);
    EXPECT_EQ(ui::StringsTemplate::Tem("@nothing"), nullptr);
    EXPECT_EQ(CommonScene::InstantiateDump("Prefabs/UI/NoSuchPanel"), nullptr);
}

TEST_F(UITest, TheLanguagesOwnCopyOfATemplateWinsAndKeepsItsTexts) {
    // A German copy of one template, in an asset folder of its own.
    const std::string root = m_dir + "/assets";
    std::filesystem::create_directories(root + "/zh-German/Prefabs/UI");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything loads it.
    std::ofstream(root + "/zh-German/Prefabs/UI/Label.json")
        << R"({"name":"Label","children":[{"name":"@claim","components":[{"type":"Text","text":"Abholen"}]}]})";
    common::Paths::SetAssetRoots({root, VEXEL_GENERATED_ASSETS_DIR, VEXEL_ASSETS_DIR});
    // Results cached under the former asset roots could otherwise answer for the new ones.
    engine::Resources::ClearCache();

    ui::LocalLanguage::SetLanguage(ui::SystemLanguage::German);
    engine::GameObject* german = CommonScene::InstantiateDump("Prefabs/UI/Label");
    // English comes back before the assertion, because a failing ASSERT_NE leaves the test at once
    // and would skip a later reset.
    ui::LocalLanguage::SetLanguage(ui::SystemLanguage::English);
    ASSERT_NE(german, nullptr);
    // The text comes from the file itself: the string table did not overwrite it, although the
    // name starts with "@".
    EXPECT_EQ(german->Find("@claim")->GetComponent<engine::Text>()->GetText(), "Abholen");
    EXPECT_EQ(CommonScene::InstantiateDump("Prefabs/UI/Label"), nullptr) << "no plain template in English";
    engine::Resources::ClearCache();
}

TEST_F(UITest, ResourcePathsAreBuiltFromTheFixedFolders) {
    EXPECT_NE(ui::ResLoad::GetUI("NoticeUI/notice"), nullptr);
    EXPECT_NE(ui::ResLoad::GetSprite("Common/coin"), nullptr);
    EXPECT_EQ(ui::SpriteGetter::GetSprite("Common/coin"), ui::ResLoad::GetSprite("Common/coin"));
    EXPECT_GE(ui::ResLoad::GetDynamicSprites().size(), 10u);
    EXPECT_EQ(ui::ResLoad::GetSprite("Common/none"), nullptr);
    EXPECT_EQ(ui::ResLoad::GetClips("Audios").size(), 5u);
    auto atlasSprite = ui::SpritsLoader::LoadSprite("DynamicSprites/Common", "dollar");
    // Asserted rather than expected, since the next line dereferences the sprite.
    ASSERT_NE(atlasSprite, nullptr);
    EXPECT_EQ(atlasSprite->Name(), "dollar");
    EXPECT_EQ(ui::SpritsLoader::LoadSprite("DynamicSprites/Nowhere", "x"), nullptr);
}

TEST_F(UITest, SpriteLoadAnswersFromTheChildNamedAfterTheType) {
    engine::GameObject* holder = E().CreateObject("SpriteLoad");
    auto* load = holder->AddComponent<ui::SpriteLoad>();
    // Adding the component is enough to publish the instance; no frame has to run first.
    EXPECT_EQ(ui::SpriteLoad::Instance(), load);
    auto* hand = E().CreateObject("Hand", holder)->AddComponent<engine::Image>();
    hand->SetSprite(ui::ResLoad::GetSprite("Common/coin"));
    // The type is resolved through a child's name: Hand finds the child's Image and returns its
    // sprite, while TagPos has no child here and gives null.
    EXPECT_EQ(load->GetSprite(ui::SpriteType::Hand), hand->GetSprite());
    EXPECT_EQ(load->GetSprite(ui::SpriteType::TagPos), nullptr);
}

}  // namespace
}  // namespace uitest
