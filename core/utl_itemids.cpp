// Setting ids stored by the older driver generation (favourites export and
// import files keep them) and their current ids.
#include "utl.h"

namespace {

// Runs of each row: old ids firstOld..lastOld map in order from firstCurrent.
const ItemIdRun kRow1[] = {{1, 25, 1}, {0, 0, 0}};
const ItemIdRun kRow2[] = {{257, 288, 257}, {289, 290, 1832}, {291, 303, 291}, {0, 0, 0}};
const ItemIdRun kRow3[] = {{304, 336, 304}, {337, 337, 1829}, {338, 346, 338}, {347, 347, 1831},
                           {348, 351, 348}, {0, 0, 0}};
const ItemIdRun kRow4[] = {{352, 377, 352}, {378, 378, 1830}, {379, 399, 379}, {0, 0, 0}};
const ItemIdRun kRow5[] = {{400, 414, 400}, {415, 434, 1834}, {435, 447, 435}, {0, 0, 0}};
const ItemIdRun kRow6[] = {{4097, 4104, 448}, {4105, 4112, 458}, {0, 0, 0}};
const ItemIdRun kRow7[] = {{449, 462, 1281}, {463, 463, 4129}, {464, 499, 1296}, {500, 512, 1335}, {0, 0, 0}};
const ItemIdRun kRow8[] = {{961, 961, 1348}, {0, 0, 0}};
const ItemIdRun kRow9[] = {{513, 548, 1793}, {549, 552, 1855}, {553, 554, 1861}, {0, 0, 0}};
const ItemIdRun kRow10[] = {{769, 800, 4097}, {801, 810, 4353}, {0, 0, 0}};
const ItemIdRun kRow11[] = {{897, 928, 4609}, {0, 0, 0}};
const ItemIdRun kRow12[] = {{1025, 1025, 5121}, {1026, 1026, 1333}, {1027, 1027, 5123}, {1028, 1028, 1332},
                            {1029, 1031, 5125}, {1032, 1032, 1334}, {1033, 1036, 5129}, {1037, 1037, 456},
                            {1038, 1042, 5134}, {1043, 1044, 1859}, {1045, 1054, 5141}, {1055, 1055, 457},
                            {1056, 1102, 5152}, {0, 0, 0}};
const ItemIdRun kRow13[] = {{1281, 1281, 8201}, {1297, 1298, 8202}, {1307, 1310, 8204}, {1311, 1320, 5889},
                            {1321, 1330, 5909}, {1331, 1340, 5929}, {1341, 1415, 6145}, {1416, 1425, 6401},
                            {1426, 1429, 8208}, {1430, 1439, 5899}, {1536, 1545, 5919}, {1546, 1555, 5939},
                            {0, 0, 0}};

// Settings stored with version 0x5002 keep these ids unchanged.
const ItemIdRun kVersion5002[] = {{448, 450, 448}, {1281, 1330, 1281}, {0, 0, 0}};

// The current id of an old id within a run list; false when no run names it.
bool utl_FindInRuns(const ItemIdRun *runs, WORD oldId, WORD *currentId)
{
    for (const ItemIdRun *r = runs; r->firstOld; ++r) {
        if (oldId >= r->firstOld && oldId <= r->lastOld) {
            *currentId = (WORD)(r->firstCurrent + (oldId - r->firstOld));
            return true;
        }
    }
    return false;
}

} // namespace

const ItemIdRangeRow utl_ItemIdRanges[] = {
    {kRow1, 1, 25},       {kRow2, 257, 303},    {kRow3, 304, 351},   {kRow4, 352, 399},   {kRow5, 400, 447},
    {kRow6, 4097, 4112},  {kRow7, 449, 512},    {kRow8, 961, 961},   {kRow9, 513, 554},   {kRow10, 769, 810},
    {kRow11, 897, 928},   {kRow12, 1025, 1102}, {kRow13, 1281, 1555}, {nullptr, 0, 0},
};

// The current id of an old id.
INT utl_MapOldItemId(WORD oldId, WORD *currentId, WORD storedVersion)
{
    if (!currentId || !oldId)
        return 0;
    if (storedVersion == UTL_SETTINGS_VERSION_5002 && utl_FindInRuns(kVersion5002, oldId, currentId))
        return 1;
    for (const ItemIdRangeRow *row = utl_ItemIdRanges; row->runs; ++row) {
        if (oldId < row->firstOld || oldId > row->lastOld)
            continue;
        return utl_FindInRuns(row->runs, oldId, currentId) ? 1 : 0;
    }
    return 0;
}

// The old id of a current id: all rows and runs in order, the first match.
INT utl_MapToOldItemId(WORD currentId, WORD *oldId)
{
    if (!oldId || !currentId)
        return 0;
    for (const ItemIdRangeRow *row = utl_ItemIdRanges; row->runs; ++row) {
        for (const ItemIdRun *r = row->runs; r->firstOld; ++r) {
            WORD count = (WORD)(r->lastOld - r->firstOld);
            if (currentId >= r->firstCurrent && currentId <= r->firstCurrent + count) {
                *oldId = (WORD)(r->firstOld + (currentId - r->firstCurrent));
                return 1;
            }
        }
    }
    return 0;
}
