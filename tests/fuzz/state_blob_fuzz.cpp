// State blob restore: whatever bytes arrive as a saved state, what the restored
// instance saves restores to the very same bytes, so nothing a corrupt state
// carries in survives as something the next save cannot read. The first save
// may still hold a fresh instance's empty macros object, which every restore
// writes out in its full form; from there on a state is a fixed point.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "instance/instance.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/instance/test_host.h"

namespace {

std::vector<uint8_t> restoreAndSave(const FuzzFolder& folder, const uint8_t* data, size_t size) {
    TestHost host(folder.data, folder.resources);
    auto instance = std::make_unique<corvalune::Instance>(host);
    instance->loadState(data, size);
    return instance->saveState();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFolder folder;
    const std::vector<uint8_t> first = restoreAndSave(folder, data, size);
    const std::vector<uint8_t> second = restoreAndSave(folder, first.data(), first.size());
    const std::vector<uint8_t> third = restoreAndSave(folder, second.data(), second.size());
    if (second != third) std::abort();
    folder.expectNothingWrittenOutside();
    return 0;
}
