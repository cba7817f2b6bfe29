// Fuzz target of the device illustration's condition walk over arbitrary
// condition lists: the input's first byte picks the control (1187 or 1310)
// and the capability bit, then each condition takes four bytes (item low
// byte, item high byte, combinator, answer: bit 0 holds, bit 1 a failed read).
// The walk must test conditions only inside the list, each at most once,
// and end.
#include "pages/pic.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct Walk {
    const ChainedCondition *first;
    size_t count;
    std::vector<int> tested;
    const uint8_t *answers;
};

INT Answer(const ChainedCondition *condition, void *context, PictureStatus *status)
{
    Walk *walk = static_cast<Walk *>(context);
    if (condition < walk->first || condition >= walk->first + walk->count)
        __builtin_trap();
    size_t index = (size_t)(condition - walk->first);
    if (walk->tested[index]++)
        __builtin_trap();
    BYTE answer = walk->answers[index];
    if (answer & 2)
        *status = PIC_SETTING_FAILED;
    return answer & 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4 * 4096 + 1)
        return 0;
    INT controlId = data[0] & 1 ? 1310 : 1187;
    DWORD capabilities = data[0] & 2 ? 0x100000 : 0;
    size_t count = (size - 1) / 4;
    // Exactly the list, so that a step past its last condition is caught.
    std::unique_ptr<ChainedCondition[]> items(new ChainedCondition[count ? count : 1]());
    std::vector<uint8_t> answers(count ? count : 1);
    for (size_t i = 0; i < count; i++) {
        const uint8_t *c = data + 1 + 4 * i;
        items[i].itemId = (WORD)(c[0] | c[1] << 8);
        items[i].combinator = c[2];
        answers[i] = c[3];
    }
    Walk walk{items.get(), count, std::vector<int>(count ? count : 1), answers.data()};
    ChainedList list{(WORD)count, count ? items.get() : nullptr};
    PictureStatus status = PIC_OK;
    INT drawn = pic_WalkConditionsWith(&list, controlId, capabilities, Answer, &walk, &status);
    if (drawn != 0 && drawn != 1)
        __builtin_trap();
    if (status != PIC_OK && drawn)
        __builtin_trap();
    return 0;
}
