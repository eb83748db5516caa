// The text table: loaded or refused, and every text read back afterwards.
#include "fuzz_support.hpp"
#include "ui/text_getter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz::Quiet();
    const bool loaded = ui::TextGetter::LoadTable(std::string(fuzz::Text(data, size)), "fuzz");
    for (int key : {0, 1, 30001, -3})
        if (loaded || !ui::TextGetter::Has(key)) (void)ui::TextGetter::Get(key);
    fuzz::Require(loaded || !ui::TextGetter::Has(30001), "a refused table leaves no texts");
    return 0;
}
