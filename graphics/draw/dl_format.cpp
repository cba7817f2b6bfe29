// The display-list format: the opcode table with its mnemonics, the player's
// dispatch tables (group map, selector maps and the slot cross-check), varints,
// "C," list points and colour packing. Pure data and arithmetic; no channel.
#include "dl.h"

#include <array>

namespace {

// One group's slots in order: the selector of each slot, its mnemonic and
// whether a recorder writes it. Slot 1 is the first entry.
struct Slot {
    // Second opcode byte. It is cast to BYTE wherever it serves as an index, because char may be
    // signed.
    char selector;
    const char *mnemonic;
    BYTE written;
};

// A position in these arrays is the slot number less one. dl_play.cpp picks its handler by the
// same number, so a slot inserted or moved here must be inserted or moved in the handler array
// there too.
const Slot kGroupA[] = {
    {'B', "RC(I)", 1}, {'C', "CC(I)", 1}, {'D', "LW(I)", 1}, {'E', "LC(I)", 1}, {'F', "LJ(I)", 1},
    {'G', "ML(I)", 1}, {'H', "LT(I)", 1}, {'I', "AS(I)", 1}, {'J', "FM(I)", 1}, {'K', "SM(I)", 1},
    {'L', "RM(I)", 1}, {'M', "SC(I)", 1}, {'N', "PH(I)", 1}, {'O', "PM(I)", 1}, {'P', "PC(I)", 1},
    {'Q', "BC(I)", 0}, {'R', "IC(I)", 1}, {'a', "SA(R)", 1}, {'b', "RC(R)", 1}, {'d', "LW(R)", 1},
    {'g', "ML(R)", 1}, {'h', "LT(R)", 1}, {'n', "PH(R)", 1}, {'o', "PM(R)", 1},
};
const Slot kGroupB[] = {
    {'0', "RL(V)", 0}, {'A', "IP(I)", 1}, {'B', "MP(I)", 1}, {'C', "CP(I)", 1}, {'D', "SR(I)", 1},
    {'P', "AL(I)", 1}, {'V', "AR(I)", 0}, {'b', "MP(I)", 1}, {'o', "DA(R)", 0}, {'p', "AL(R)", 1},
    {'r', "AE(R)", 0}, {'s', "AC(R)", 0}, {'u', "AB(R)", 1}, {'v', "AR(R)", 0}, {'w', "RR(R)", 0},
};
const Slot kGroupC[] = {
    {'!', "LR(V)", 0}, {',', "QS(V)", 0}, {'A', "SL(I)", 0}, {'G', "DR(I)", 1}, {'a', "SL(R)", 0},
    {'b', "DC(R)", 0}, {'c', "DE(R)", 1}, {'d', "CD(R)", 0}, {'e', "PD(R)", 0}, {'f', "DB(R)", 0},
    {'g', "DR(R)", 1}, {'h', "RD(R)", 0}, {'j', "DP(R)", 0}, {'p', "DM(R)", 1}, {'q', "DI(R)", 1},
};
const Slot kGroupD[] = {
    {'A', "SF(I)", 0}, {'C', "TC(I)", 0}, {'D', "TE(I)", 0}, {'E', "FC(I)", 1}, {'F', "FE(I)", 0},
    {'H', "DL(I)", 0}, {'I', "DF(I)", 0}, {'L', "HL(I)", 0}, {'M', "HS(I)", 0}, {'b', "EF(R)", 0},
};
const Slot kGroupE[] = {{'A', "JS", 1}, {'B', "JE", 1}, {'D', "PE", 1}, {'c', "PN", 1}};
const Slot kGroupF[] = {{'A', "PR(I)", 1}, {'B', "SP", 1}, {'F', "SG", 1}, {'a', "PR", 0}};

struct Group {
    const Slot *slots;
    BYTE count;
};

// Entry g serves first byte 'A' + g - 1. Entry 0 is empty, so group 0 has no slots.
constexpr Group kGroups[DL_GROUP_COUNT] = {
    {nullptr, 0},  {kGroupA, 24}, {kGroupB, 15}, {kGroupC, 15}, {kGroupD, 10}, {kGroupE, 4}, {kGroupF, 4},
};
// A new slot changes the count here and in kGroups. DL_KNOWN_OPCODES must cover the sum as well,
// now 24 + 15 + 15 + 10 + 4 + 4 = 72, since MakeOpcodeTable fills entries without a bound of its
// own.
static_assert(sizeof(kGroupA) / sizeof(Slot) == 24 && sizeof(kGroupB) / sizeof(Slot) == 15 &&
                  sizeof(kGroupC) / sizeof(Slot) == 15 && sizeof(kGroupD) / sizeof(Slot) == 10 &&
                  sizeof(kGroupE) / sizeof(Slot) == 4 && sizeof(kGroupF) / sizeof(Slot) == 4,
              "slot counts of the groups");

// The group map: first opcode byte to group index.
constexpr std::array<BYTE, 256> MakeGroupMap()
{
    // Bytes not set below stay 0, the empty group; that includes lowercase letters.
    std::array<BYTE, 256> map{};
    map[0] = DL_GROUP_PADDING;
    for (int g = 0; g < 6; ++g)
        map['A' + g] = static_cast<BYTE>(g + 1);
    return map;
}
constexpr std::array<BYTE, 256> kGroupMap = MakeGroupMap();

// The selector maps: per group, selector byte to slot (0 none).
struct SelectorMaps {
    BYTE slot[DL_GROUP_COUNT][256];
    // Indexed by slot number from 1, so 32 columns hold at most 31 slots; the largest group has
    // 24.
    char expected[DL_GROUP_COUNT][32];  // the selector each slot expects: the cross-check
};
SelectorMaps MakeSelectorMaps()
{
    SelectorMaps maps{};
    for (int g = 1; g < DL_GROUP_COUNT; ++g)
        for (int s = 0; s < kGroups[g].count; ++s) {
            BYTE selector = static_cast<BYTE>(kGroups[g].slots[s].selector);
            // Storing s + 1 keeps 0 free for "none": 'a' in the first group sits at index 17 and
            // becomes slot 18. A selector listed twice in a group would keep just the later slot.
            maps.slot[g][selector] = static_cast<BYTE>(s + 1);
            maps.expected[g][s + 1] = static_cast<char>(selector);
        }
    return maps;
}
const SelectorMaps kSelectors = MakeSelectorMaps();

// Every known opcode in table order.
struct OpcodeTable {
    DlOpcode entries[DL_KNOWN_OPCODES];
};
OpcodeTable MakeOpcodeTable()
{
    OpcodeTable table{};
    int n = 0;
    for (int g = 1; g < DL_GROUP_COUNT; ++g)
        for (int s = 0; s < kGroups[g].count; ++s) {
            const Slot &slot = kGroups[g].slots[s];
            // Entries run group by group, then slot by slot; dl_FindOpcode computes its index from
            // this order.
            table.entries[n++] = {DL_OP('A' + g - 1, slot.selector), slot.mnemonic, slot.written};
        }
    return table;
}
const OpcodeTable kOpcodes = MakeOpcodeTable();

}  // namespace

const char *dl_StatusName(INT status)
{
    switch (status) {
    case DL_OK:
        return "DL_OK";
    case DL_FAILED:
        return "DL_FAILED";
    case DL_END_OF_DATA:
        return "DL_END_OF_DATA";
    case DL_BAD_DATA:
        return "DL_BAD_DATA";
    case DL_HANDLER_FAILED:
        return "DL_HANDLER_FAILED";
    default:
        return "DL_UNKNOWN";
    }
}

BYTE dl_GroupOf(BYTE first)
{
    return kGroupMap[first];
}

BYTE dl_SlotOf(BYTE group, BYTE selector)
{
    if (group == DL_GROUP_INVALID || group >= DL_GROUP_COUNT)
        return 0;
    // The group was checked first because it indexes the map; any BYTE selector is within the 256
    // columns.
    BYTE slot = kSelectors.slot[group][selector];
    if (slot == 0 || static_cast<BYTE>(kSelectors.expected[group][slot]) != selector)
        return 0;
    return slot;
}

BYTE dl_SlotCount(BYTE group)
{
    return group < DL_GROUP_COUNT ? kGroups[group].count : 0;
}

const char *dl_SlotMnemonic(BYTE group, BYTE slot)
{
    if (group == DL_GROUP_INVALID || group >= DL_GROUP_COUNT || slot == 0 || slot > kGroups[group].count)
        return DL_NOT_DEFINED;
    return kGroups[group].slots[slot - 1].mnemonic;
}

// The high byte is the group letter, the low byte the selector. For "BD" (0x4244) the group is 2
// and the slot 5, so the index is 4 + 24 = 28. Unknown codes give null.
const DlOpcode *dl_FindOpcode(WORD code)
{
    BYTE group = dl_GroupOf(static_cast<BYTE>(code >> 8));
    BYTE slot = dl_SlotOf(group, static_cast<BYTE>(code));
    if (slot == 0)
        return nullptr;
    int index = slot - 1;
    for (int g = 1; g < group; ++g)
        index += kGroups[g].count;
    return &kOpcodes.entries[index];
}

const DlOpcode *dl_OpcodeTable()
{
    return kOpcodes.entries;
}

// Sign and magnitude, highest bits first: the first byte holds a continuation bit, a sign bit and
// six value bits, later bytes a continuation bit and seven. For -300, one further group is needed,
// giving 0xC2 (2 with both flags) and 0x2C. The caller provides room for up to
// DL_VARINT_MAX_BYTES.
DWORD dl_EncodeVarint(INT value, BYTE *out)
{
    // Negating as unsigned also handles the smallest INT, whose magnitude has no positive INT.
    DWORD magnitude = value < 0 ? 0u - static_cast<DWORD>(value) : static_cast<DWORD>(value);
    // Seven-bit groups after the first byte's six bits.
    DWORD groups = 0;
    while (groups < DL_VARINT_MAX_BYTES - 1 && (magnitude >> (6 + 7 * groups)) != 0)
        ++groups;
    BYTE first = static_cast<BYTE>((magnitude >> (7 * groups)) & 0x3F);
    if (value < 0)
        first |= 0x40;
    if (groups)
        first |= 0x80;
    out[0] = first;
    for (DWORD i = 1; i <= groups; ++i) {
        BYTE b = static_cast<BYTE>((magnitude >> (7 * (groups - i))) & 0x7F);
        // The last byte goes without the flag, which is how the decoder finds the end.
        if (i < groups)
            b |= 0x80;
        out[i] = b;
    }
    return groups + 1;
}

// Returns the bytes used, or 0 for empty, truncated or overlong input, leaving *value untouched.
// Bytes after the varint are ignored, so ReadVarint compares the result with its own count.
DWORD dl_DecodeVarint(const BYTE *bytes, DWORD length, INT *value)
{
    if (length == 0)
        return 0;
    BYTE first = bytes[0];
    DWORD magnitude = first & 0x3F;
    DWORD used = 1;
    BYTE more = first & 0x80;
    while (more) {
        if (used >= length || used >= DL_VARINT_MAX_BYTES)
            return 0;
        BYTE b = bytes[used++];
        magnitude = (magnitude << 7) | (b & 0x7F);
        more = b & 0x80;
    }
    *value = (first & 0x40) ? static_cast<INT>(0u - magnitude) : static_cast<INT>(magnitude);
    return used;
}

void dl_NextListPoint(DWORD index, INT a, INT b, INT c, DlListPoint *point)
{
    // Just the low 16 bits count, sign-extended: 0xFFFF becomes -1.
    a = static_cast<SHORT>(a);
    b = static_cast<SHORT>(b);
    c = static_cast<SHORT>(c);
    if (index == 0) {
        *point = {a, a + c, b};
        return;
    }
    // The point carries the running state, so calls must go in index order from 0 with the same
    // point.
    DlListPoint previous = *point;
    INT first = previous.first + a;
    point->first = first;
    point->third = previous.third + b;
    // Moves along with first, then shifts by c: from first 100 and second 105, a = 10 and c = 2
    // give 110 and 117.
    point->second = previous.second + (first - previous.first) + c;
}

DWORD dl_ColourBytes(DWORD kind)
{
    // 0 marks an unknown kind, which ReadColour refuses.
    return kind == DL_COLOUR_GREY ? 1 : kind == DL_COLOUR_RGB ? 3 : 0;
}

DWORD dl_PackColour(DWORD kind, const BYTE *bytes)
{
    // Grey is repeated in all three channels: 0x80 becomes 0x808080. Any other kind reads three
    // bytes, so the caller checks the kind beforehand.
    if (kind == DL_COLOUR_GREY)
        return bytes[0] * 0x010101u;
    return (static_cast<DWORD>(bytes[0]) << 16) | (static_cast<DWORD>(bytes[1]) << 8) | bytes[2];
}

DWORD dl_MaskBytes(DWORD width, DWORD height)
{
    // Each row is padded to whole bytes: width 10 and height 3 take 2 x 3 = 6 bytes. With 16-bit
    // sizes the product fits a DWORD.
    return ((width + 7) >> 3) * height;
}
