// bubbles-sim [FILE]: runs a board scenario (JSON object, from FILE or stdin)
// on a fresh board and prints one JSON object per line on stdout: every board
// event as it is sent (nested events where they happen), the two calls out of
// the model, and the results of the query ops. Logs go to stderr.
//
// Scenario: {"seed": int?, "chunks": [level text…], "view": bool (true),
//            "ops": [{"op": "load"|"shot"|"bomb"|"colourmatch"|"fall"|"mapmove"|
//                           "typerange"|"state"|"node"|"ring", …}]}
// With "view", the tool does what the board view does: works off bomb chains
// (oldest first, no delay) and runs Fall when a chain is over, calls MapMove
// inside every fall handler, and loads the next queued chunk on loadlevel.
//
// Exit status 0; 1 after printing {"error": "..."} when the scenario or a
// chunk is bad.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "bubbles_sim_runner.hpp"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    if (argc > 2) {
        std::cout << "{\"error\": \"usage: bubbles-sim [FILE]\"}\n";
        return 1;
    }
    std::string text;
    std::string name;
    if (argc == 2) {
        name = argv[1];
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::cout << "{\"error\": " << BubblesSim::QuotedJson(std::string("cannot read ") + argv[1]) << "}\n";
            return 1;
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
    }
    return BubblesSim::RunScenario(text, std::cout, name);
}
