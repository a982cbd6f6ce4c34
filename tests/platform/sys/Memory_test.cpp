#include "platform/sys/Memory.h"

#include "tests/support/MemoriaProcesso.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// Heap freed below a block still in use is not given back by the allocator on
// its own; asked to, the process's resident memory falls by it.
TEST(Memory, FreedHeapGoesBackToTheSystem)
{
    if (kMemoriaSanitizada)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
    constexpr size_t kBloco = 4096;
    constexpr size_t kBlocos = 64 * 256;  // 64 MB in blocks the heap serves
    std::vector<std::unique_ptr<char[]>> blocos;
    blocos.reserve(kBlocos);
    for (size_t i = 0; i < kBlocos; ++i) {
        blocos.emplace_back(new char[kBloco]);
        std::memset(blocos.back().get(), 1, kBloco);
    }
    // The last block stays, above the others: the heap cannot simply shrink.
    std::unique_ptr<char[]> fica = std::move(blocos.back());
    blocos.clear();
    const qint64 antes = StatusKb("VmRSS");
    ReturnFreedMemory();
    const qint64 depois = StatusKb("VmRSS");
    EXPECT_GT(antes - depois, 48 * 1024) << antes << " kB before, " << depois << " kB after";
    fica[0] = 0;
}
