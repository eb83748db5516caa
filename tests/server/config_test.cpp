// The configuration is refused at start-up with an error naming the bad key.
#include <gtest/gtest.h>

#include "server/server_config.hpp"

namespace {

using common::Json;

// Parses anew on each call, so a case that breaks its document leaves the others untouched.
Json Bundled() { return Json::parse(server::BundledConfigText()); }

TEST(ServerConfig, BundledConfigurationIsValid) {
    server::ServerConfig config;
    std::string error;
    ASSERT_TRUE(server::ParseServerConfig(Bundled(), config, error)) << error;
    EXPECT_EQ(config.rewardTables.at("2").front().threshold, 0);
    EXPECT_TRUE(config.fixedTurntable.has_value());
}

TEST(ServerConfig, ErrorsNameTheKey) {
    // breakIt damages one spot of a valid document, and errorStart is how the error must begin.
    // The text after that is free to change.
    struct Case {
        const char* what;
        std::function<void(Json&)> breakIt;
        const char* errorStart;
    };
    // Paths join object keys with dots and give array positions in brackets:
    // normal_reward.2.0[1].type is the second prize of step 0 in table 2. A duplicate is reported
    // at the later entry, hence cash[1].
    const Case cases[] = {
        {"missing table", [](Json& c) { c.erase("cash"); }, "cash: is missing"},
        {"zero interval", [](Json& c) { c["ball_energy"]["recovery_interval_time"] = 0; },
         "ball_energy.recovery_interval_time:"},
        {"text cap", [](Json& c) { c["ball_energy"]["max_physical_strength"] = "many"; },
         "ball_energy.max_physical_strength:"},
        {"unknown prize type", [](Json& c) { c["normal_reward"]["2"]["0"][1]["type"] = 77; },
         "normal_reward.2.0[1].type:"},
        {"thresholds out of order", [](Json& c) {
             // Both steps reuse the prizes of step 0, so the prizes are valid and the trouble lies
             // in the step keys. 50 goes in before 10, and the error must name 10.
             Json second = Json::object();
             second["50"] = c["normal_reward"]["3"]["0"];
             second["10"] = c["normal_reward"]["3"]["0"];
             c["normal_reward"]["3"] = second;
         }, "normal_reward.3.10:"},
        {"missing source", [](Json& c) { c["normal_reward"].erase("3"); }, "normal_reward.3: is missing"},
        {"fixed prize without step", [](Json& c) { c["fixed_reward"]["2"][0].erase("fixed_num"); },
         "fixed_reward.2[0].fixed_num: is missing"},
        {"duplicate offer", [](Json& c) { c["cash"][1]["id"] = c["cash"][0]["id"]; }, "cash[1].id:"},
        {"no region 0", [](Json& c) { c["checkpoint"].erase("0"); }, "checkpoint:"},
        {"bad switch", [](Json& c) { c["cash_switch"] = 2; }, "cash_switch:"},
    };
    for (const auto& c : cases) {
        Json doc = Bundled();
        c.breakIt(doc);
        server::ServerConfig config;
        std::string error;
        EXPECT_FALSE(server::ParseServerConfig(doc, config, error)) << c.what;
        // rfind from position 0 can match at the very start alone, which makes this a test for a
        // prefix.
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.what << ": " << error;
    }
}

}  // namespace
