// The engine's fixture page on the colour sample printer, with its current
// settings at hand, for the previews' and option pictures' tests; the rows a
// preview picks, written as (bitmap id, x, y).
#pragma once

#include "pages/pic.h"

#include "pge_testing.h"

#include "dmv_policy.h"
#include "itm.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

namespace pictests {

struct Layer {
    INT id, x, y;
    bool operator==(const Layer &other) const
    {
        return id == other.id && x == other.x && y == other.y;
    }
};
inline std::ostream &operator<<(std::ostream &out, const Layer &layer)
{
    return out << "(" << layer.id << ", " << layer.x << ", " << layer.y << ")";
}

inline std::vector<Layer> Layers(const LayerEntry *rows, INT count)
{
    std::vector<Layer> out;
    for (INT i = 0; i < count; i++)
        out.push_back({rows[i].bitmapId, rows[i].x, rows[i].y});
    return out;
}

class PicPage : public pgetest::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        page_ = OpenPage();
        ASSERT_NE(page_, nullptr);
        ASSERT_EQ(pge_GetCurrentSettings(page_, &document_, &device_), 1);
    }
    // Sets document settings (item, value), each as the item's own type.
    void Set(std::initializer_list<std::pair<WORD, INT>> values, bool device = false)
    {
        for (const auto &[item, value] : values) {
            WORD type = 0;
            DWORD size = 0;
            ValueSlot slot = {};
            DocumentSettings *document = device ? nullptr : document_;
            DeviceSettings *deviceBlock = device ? device_ : nullptr;
            ASSERT_EQ(itm_GetValue(item, document, deviceBlock, &type, &size, &slot), ITM_STATUS_OK) << item;
            // The writer wants the document block whichever block holds the item.
            ASSERT_EQ(itm_SetTypedValue(document_, deviceBlock, item, type, static_cast<ULONGLONG>(value)), 0) << item;
        }
    }
    // An administrator's policy over the sheet's model naming these items.
    void Policy(std::initializer_list<std::pair<WORD, WORD>> items)
    {
        std::vector<PolicyItem> entries;
        for (const auto &[item, flags] : items)
            entries.push_back({item, 0, flags});
        AdminPolicy *old = Sheet()->model->policy;
        Sheet()->model->policy = dmv_BuildPolicyRecord(entries.data(), static_cast<WORD>(entries.size()), nullptr, 0);
        ASSERT_NE(Sheet()->model->policy, nullptr);
        if (old)
            dmv_FreePolicy(old);
    }

    HWND page_ = nullptr;
    DocumentSettings *document_ = nullptr;
    DeviceSettings *device_ = nullptr;
};

}  // namespace pictests
