// Level chunks stacked on a board (chunks separated by a NUL byte): each is
// loaded or refused whole, and every link on the board has its way back.
#include <string>
#include <vector>

#include "board/node.hpp"
#include "board/node_manager.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz::Quiet();
    std::string_view rest = fuzz::Text(data, size);
    BubblesCore::NodeManager board;
    for (int chunk = 0; chunk < 4 && !rest.empty(); ++chunk) {
        const auto cut = rest.find('\0');
        const std::string text(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        const int lastY = board.LastY;
        const std::size_t count = board.Count();
        std::string error;
        if (!board.LoadLevel(text, {}, "fuzz", &error)) {
            fuzz::Require(!error.empty(), "a refused chunk says why");
            fuzz::Require(board.LastY == lastY && board.Count() == count, "a refused chunk loads nothing");
        }
    }
    for (int y = board.MinY - 1; y <= board.LastY; ++y) {
        for (int x = 0; x < 11; ++x) {
            const BubblesCore::Node* n = board.FindNode(x, y);
            if (!n) continue;
            for (int slot = 1; slot <= 6; ++slot) {
                const BubblesCore::Node* nb = n->Neighbor(slot);
                fuzz::Require(!nb || nb->Neighbor((slot + 2) % 6 + 1) == n, "links go both ways");
            }
        }
    }
    (void)board.GetTypeRange();
    return 0;
}
