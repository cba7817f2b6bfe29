// Replays a fuzz target's seed corpus: every file under the given folders is fed
// once to LLVMFuzzerTestOneInput, so that inputs that once crashed stay fixed.
// "--write-seeds DIR" has a target that makes its seeds with the tests' builders
// (BrennaFuzzWriteSeeds) write them into DIR.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Writes the target's seed inputs into dir; 1 on success. Defined by the targets that make seeds.
extern "C" int BrennaFuzzWriteSeeds(const char *dir) __attribute__((weak));

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
        if (!BrennaFuzzWriteSeeds) {
            std::fprintf(stderr, "this target makes no seeds\n");
            return 1;
        }
        std::filesystem::create_directories(argv[2]);
        return BrennaFuzzWriteSeeds(argv[2]) ? 0 : 1;
    }
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path root(argv[i]);
        if (!std::filesystem::exists(root)) {
            std::fprintf(stderr, "corpus folder %s is missing\n", argv[i]);
            return 1;
        }
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return count ? 0 : 1;
}
