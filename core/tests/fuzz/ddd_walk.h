// Reads everything a model file offers: the header, every header field and
// every record of every table in both modes, with the option step and value
// arrays. Shared by the damage tests and the fuzz target.
#pragma once

#include "ddd.h"

namespace dddwalk {

// Statuses the reader may answer; anything else is a fault.
inline bool KnownStatus(WORD s)
{
    return s == DDD_OK || s == DDD_BAD || s == DDD_END || s == DDD_NOMEM || s == DDD_BAD_VERSION;
}

struct WalkResult {
    unsigned parsed = 0;      // records parsed
    unsigned refused = 0;     // fetches answered 1
    bool unknownStatus = false;
};

// Fetches up to maxIndex records of each type by position and by id.
inline WalkResult Walk(ModelFile *mainFile, ModelFile *linkedFile, WORD maxIndex = 64)
{
    static const WORD types[] = {3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};
    WalkResult result;
    ModelHeader *header = NULL;
    if (ddd_ReadHeaderRecord(mainFile, &header) == DDD_OK) {
        void *h = header;
        ddd_FreeRecord(&h, -1);
    }
    for (DWORD key = 0; key < DDD_HEADER_FIELD_COUNT; ++key)
        ddd_FindHeaderField(mainFile, key);
    for (WORD type : types) {
        for (WORD index = 1; index <= maxIndex; ++index) {
            bool end = false;
            for (WORD mode = 0; mode <= 1; ++mode) {
                void *record = NULL;
                WORD status = ddd_LoadRecordByIndex(mode, mainFile, linkedFile, type, index, &record);
                result.unknownStatus |= !KnownStatus(status);
                if (status == DDD_END) {
                    end = true;
                    break;
                }
                if (status == DDD_BAD)
                    ++result.refused;
                if (status != DDD_OK)
                    continue;
                ++result.parsed;
                ModelRecord *head = (ModelRecord *)record;
                WORD id = head->id;
                if (type == DDD_T_DEVICE_OPTION || type == DDD_T_DOCUMENT_OPTION)
                    ddd_ExpandValueArray(mainFile, &((OptionRecord *)record)->value);
                ddd_FreeRecord(&record, -1);
                // By id, and for features each of the first options.
                WORD options = type == DDD_T_DEVICE_FEATURE || type == DDD_T_DOCUMENT_FEATURE ? 4 : 0;
                for (WORD option = 0; option <= options; ++option) {
                    status = ddd_FetchRecord(mode, mainFile, linkedFile, type, id, option, &record);
                    result.unknownStatus |= !KnownStatus(status);
                    if (status == DDD_OK) {
                        if (option)
                            ddd_ExpandValueArray(mainFile, &((OptionRecord *)record)->value);
                        ddd_FreeRecord(&record, -1);
                    }
                }
            }
            if (end)
                break;
        }
    }
    return result;
}

} // namespace dddwalk
