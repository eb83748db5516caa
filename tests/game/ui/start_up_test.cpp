#include "platform/application_scene.hpp"
#include "app/start_scene.hpp"
#include "engine/ui/text.hpp"
#include "net/report_arg.hpp"
#include "net/reporter.hpp"
#include "support/audio_manager.hpp"
#include "ui/loading_panel.hpp"
#include "ui/text_getter.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui_fixture.hpp"

namespace uitest {
namespace {

using app::StartScene;

TEST_F(UITest, TheStartObjectStartsTextsInstancesReportsAudioGameAndUiInOrder) {
    std::vector<std::string> order;
    // The hooks have to be in place before Boot, which calls the report loader and the game start
    // before it returns.
    StartScene::SetReportLoader([&] {
        // Every manager is published before anything starts.
        EXPECT_NE(support::AudioManager::Instance(), nullptr);
        EXPECT_NE(ui::UIManager::Instance(), nullptr);
        EXPECT_TRUE(ui::TextGetter::Has(33001)) << "the text table is loaded first";
        order.push_back("reports");
    });
    StartScene::SetGameManagerStart([&] {
        EXPECT_GT(support::AudioManager::Instance()->ClipCount(), 0u);
        // The audio manager has its clips at this point, but the UI has not started yet, so code
        // run from the game's start cannot count on it.
        EXPECT_FALSE(ui::UIManager::Instance()->Started());
        order.push_back("game");
    });
    StartScene::SetConnectionStarter([&] { order.push_back("connect"); });
    ui::UIManager& mgr = Boot();
    EXPECT_TRUE(mgr.Started());
    // The connection is missing here on purpose: it waits for the first frame, and the Step below
    // brings it.
    EXPECT_EQ(order, (std::vector<std::string>{"reports", "game"}));
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"reports", "game", "connect"}));
}

TEST_F(UITest, WithoutTheGameManagerTheFirstFrameOpensTheLoadingPanelAndStaysThere) {
    ui::UIManager& mgr = Boot();
    ui::LoadingPanel* loading = mgr.noticeModul->loadingPanel;
    // The panel is opened by the first frame and not by Boot. Nothing sends progress after that,
    // so the bar still reads "0%" two seconds later.
    EXPECT_EQ(loading->OpenCount(), 0);
    Step();
    EXPECT_EQ(loading->OpenCount(), 1);
    StepSeconds(2);
    EXPECT_TRUE(loading->gameObject()->ActiveInHierarchy());
    EXPECT_EQ(loading->BarText()->GetText(), "0%");
}

TEST_F(UITest, TheFirstSceneKeepsTheLibraryObjectAndLoadsTheGameScene) {
    ASSERT_TRUE(E().LoadScene("Boot"));
    Step();
    EXPECT_EQ(E().SceneName(), "BubbleGame");
    // The object is looked up after the scene has changed, so finding it proves that it was
    // carried over from the first scene.
    engine::GameObject* native = E().Find(platform::QzApplication::LibraryObjectName());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(platform::QzApplication::AppInstance(), native->GetComponent<platform::QzApplication>());
    EXPECT_NE(ui::UIManager::Instance(), nullptr);

    // A second application component refuses to take over.
    auto* second = E().CreateObject("another")->AddComponent<platform::ApplicationScene>();
    EXPECT_TRUE(second->Refused());
    EXPECT_TRUE(Logged("only one instance", common::LogLevel::Error));
    EXPECT_NE(platform::QzApplication::AppInstance(), second);

    auto* app = native->GetComponent<platform::QzApplication>();
    int raised = 0;
    auto& background = platform::QzApplication::onApplicationDidEnterBackground();
    const auto handle = background.Subscribe([&] { ++raised; });
    app->OnApplicationFocus(false);
    app->OnApplicationFocus(true);
    EXPECT_EQ(CountLogged("ApplicationScene--------进入后台 "), 1);
    EXPECT_EQ(CountLogged("ApplicationScene--------进入前台 "), 1);
    EXPECT_EQ(raised, 0) << "focus changes only log";
    // The event is static and the callback holds a reference to a local, so a subscription left
    // behind would write to a variable that no longer exists.
    background.Unsubscribe(handle);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(UITest, LastRunsPendingReportsAreBackBeforeTheGameManagerStarts) {
    net::ReportArg report;
    report.guid = 7;
    net::Reporter::AddReportArg(report);
    ASSERT_TRUE(net::Reporter::SaveReportFile());
    const std::string file = m_dir + "/" + net::Reporter::REPORT_FILE_NAME;
    // A copy is set aside and moved back after Clear, so the file is on disk for the next start
    // whatever Clear does to it.
    std::filesystem::copy_file(file, file + ".kept");
    net::Reporter::Clear();  // a new run starts with nothing in memory
    std::filesystem::rename(file + ".kept", file);

    std::size_t pendingAtGameStart = 0;
    // Counted inside the hook, because a count taken after Boot could not tell whether the reports
    // came back before or after the game's start.
    StartScene::SetGameManagerStart([&] { pendingAtGameStart = net::Reporter::Count(); });
    Boot();
    EXPECT_EQ(pendingAtGameStart, 1u);
    EXPECT_TRUE(net::Reporter::Contains(7));
    net::Reporter::Clear();
}

TEST_F(UITest, FocusChangesFromTheWindowOnlyLogAndMinimisingRaisesTheBackgroundEvents) {
    ASSERT_TRUE(E().LoadScene("Boot"));
    Step();
    int background = 0, foreground = 0;
    const auto b = platform::QzApplication::onApplicationDidEnterBackground().Subscribe([&] { ++background; });
    const auto f = platform::QzApplication::onApplicationWillEnterForeground().Subscribe([&] { ++foreground; });
    // These events go in through the engine, whereas the test above calls the component directly.
    // A Step follows each one, so it is dealt with before the next is raised.
    E().RaiseAppEvent(engine::AppEvent::FocusLost);
    Step();
    E().RaiseAppEvent(engine::AppEvent::FocusGained);
    Step();
    EXPECT_EQ(CountLogged("ApplicationScene--------进入后台 "), 1);
    EXPECT_EQ(CountLogged("ApplicationScene--------进入前台 "), 1);
    // Both counters only ever rise, so a sum of 0 means that neither event was raised.
    EXPECT_EQ(background + foreground, 0);
    E().RaiseAppEvent(engine::AppEvent::Minimized);
    Step();
    E().RaiseAppEvent(engine::AppEvent::Restored);
    Step();
    EXPECT_EQ(background, 1);
    EXPECT_EQ(foreground, 1);
    platform::QzApplication::onApplicationDidEnterBackground().Unsubscribe(b);
    platform::QzApplication::onApplicationWillEnterForeground().Unsubscribe(f);
}

}  // namespace
}  // namespace uitest
